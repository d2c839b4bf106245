#pragma once
// The views of a database's index that the Index tab's rows menu asks for,
// and where they show: the changes since the index before the last in the
// result grid, marked by colour and in the note column; the offline folder
// tree and the disk overview in windows of their own, whose choices fill
// the result grid. Nothing here touches the disks: all comes from the
// index files, on helper threads.
#include <QObject>
#include <memory>

#include "analysis/DiskOverviewForm.h"
#include "core/Text.h"

class QWidget;

namespace mrv {

class BackgroundWork;
class BrowseForm;
class VerifyForm;
class Catalogue;
class EntryRows;
class ResultTableModel;
class SearchTab;
struct AppPaths;

class AnalysisCommands : public QObject {
  Q_OBJECT
public:
  AnalysisCommands(const AppPaths& paths, const Catalogue& catalogue, SearchTab& searchTab, QWidget* window);
  ~AnalysisCommands() override;

  // The requests, each with a database's RealName.
  void showChanges(const QString& realName);
  void browse(const QString& realName);
  void overview(const QString& realName);
  // "Verify Disk...": reads the disk, in a window with progress and Stop.
  void verify(const QString& realName);

  // Made at their first use.
  BrowseForm* browseForm() const { return browseForm_; }
  DiskOverviewForm* overviewForm() const { return overviewForm_; }
  VerifyForm* verifyForm() const { return verifyForm_; }
  // Ends a check of a disk under way (the window's close).
  void stopVerify();
  // Work on a helper thread in progress (the changes, a block's files).
  bool busy() const;
  void retranslate();

signals:
  // Rows were put into the result grid: its tab should be in front.
  void resultsShown();
  // A note for the information line of the Search tab.
  void infoText(const QString& text);

private:
  // The result grid emptied for new rows (a running search is stopped).
  ResultTableModel& freshResults();
  void showRows(EntryRows& rows, const Text& title);
  void showFolder(const QString& folder);
  void showBlock(DiskOverviewForm::Part part, const QString& key);

  const AppPaths& paths_;
  const Catalogue& catalogue_;
  SearchTab& searchTab_;
  QWidget* window_;
  BackgroundWork* work_ = nullptr;
  BrowseForm* browseForm_ = nullptr;
  DiskOverviewForm* overviewForm_ = nullptr;
  VerifyForm* verifyForm_ = nullptr;
};

}  // namespace mrv
