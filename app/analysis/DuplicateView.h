#pragma once
// "Duplicates" of the result list: the found rows grouped as `mrv dupes`
// groups files (same name and size, or with "by Content" the same content
// fingerprint, read from the rows' databases), largest wasted space first, each
// group's number and wasted size in the note column. Rows that have no copy
// among the found ones leave the list. The grouping runs on a helper
// thread; when the rows change meanwhile (a new search, a sort) its result
// is dropped.
#include <QObject>
#include <memory>

namespace mrv {

class BackgroundWork;
class Catalogue;
class ResultTableModel;
struct AppPaths;
struct GroupJob;

class DuplicateView : public QObject {
  Q_OBJECT
public:
  DuplicateView(ResultTableModel& model, QObject* parent = nullptr);

  void start();
  // By content, with the fingerprints of the rows' databases (found by
  // their titles in `catalogue`); says so when none of them has any.
  void startByContent(const AppPaths& paths, const Catalogue& catalogue);
  bool busy() const;

signals:
  // What came of it, for the information line.
  void note(const QString& text);

private:
  void collect(GroupJob& job) const;
  void show(const GroupJob& job);
  void run(std::shared_ptr<GroupJob> job, bool byContent);

  ResultTableModel& model_;
  BackgroundWork* work_ = nullptr;
  quint64 rowsVersion_ = 0;  // counts the changes of the rows
};

}  // namespace mrv
