#pragma once
// "Duplicates" of the result list: the found rows grouped as `mrv dupes`
// groups files (same name and size), largest wasted space first, each
// group's number and wasted size in the note column. Rows that have no copy
// among the found ones leave the list. The grouping runs on a helper
// thread; when the rows change meanwhile (a new search, a sort) its result
// is dropped.
#include <QObject>

namespace mrv {

class BackgroundWork;
class ResultTableModel;

class DuplicateView : public QObject {
  Q_OBJECT
public:
  DuplicateView(ResultTableModel& model, QObject* parent = nullptr);

  void start();
  bool busy() const;

signals:
  // What came of it, for the information line.
  void note(const QString& text);

private:
  ResultTableModel& model_;
  BackgroundWork* work_ = nullptr;
  quint64 rowsVersion_ = 0;  // counts the changes of the rows
};

}  // namespace mrv
