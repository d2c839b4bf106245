#pragma once
// What takes a database's space, from its index alone: two treemaps, by
// extension and by the folders right below the included ones. A click on a
// block asks for that block's files in the result grid.
#include <QDialog>
#include <memory>
#include <vector>

#include "indexing/VolumeRecord.h"

class QLabel;

namespace mrv {

class BackgroundWork;
class DiskChart;
struct AppPaths;
struct OpenedIndex;

class DiskOverviewForm : public QDialog {
  Q_OBJECT
public:
  enum Part { ByExtension, ByFolder };

  DiskOverviewForm(const AppPaths& paths, QWidget* parent = nullptr);

  // Reads the database's index on a helper thread and shows its charts.
  void overview(std::shared_ptr<OpenedIndex> database);
  bool busy() const;
  // The database shown, its index read (null before).
  std::shared_ptr<const OpenedIndex> database() const { return shown_; }
  void retranslate();

signals:
  // A block was clicked: its extension (lower case with its ".", empty for
  // none) or its folder path.
  void blockChosen(Part part, const QString& key);
  void readFailed(const QString& text);

private:
  const AppPaths& paths_;
  QLabel* overviewTotal = nullptr;
  QLabel* overviewDisks = nullptr;
  QLabel* extensionsCaption = nullptr;
  QLabel* foldersCaption = nullptr;
  QLabel* overviewHint = nullptr;
  DiskChart* chartExtensions = nullptr;
  DiskChart* chartFolders = nullptr;
  BackgroundWork* work_ = nullptr;
  std::shared_ptr<OpenedIndex> pending_;
  std::shared_ptr<const OpenedIndex> shown_;
  std::vector<DiskSpace> disks_;
  QString totalText_;
};

}  // namespace mrv
