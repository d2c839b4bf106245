#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "search/SearchSink.h"

class QMenu;
class QSortFilterProxyModel;

namespace mrv {

class ChooserTableModel;
class MainThread;
class PreviewPanel;
class ResultList;
class TMainForm;
class TSearchPanel;
class ThSearch_FilesDB;
struct SearchDatabase;
struct SearchRequest;

// The Search tab's controller: places the search panel into tntpnlSearch and
// the result list into tntpnlResultGrid, searches the checked rows of the
// database chooser nxtgrdSelectDBSearch, starts and stops the search worker from the search
// button, and carries the worker's hand-overs to the grid, the status line,
// the gauge and the busy indicators.
//
// The catalogue, the chooser, the run state and the program folders are the
// window's; the worker's hand-overs go through the window's queue, which the
// index run drains too, so waiting for either worker serves both.
class SearchTab : public QObject, private SearchSink {
  Q_OBJECT
public:
  explicit SearchTab(TMainForm& form);
  ~SearchTab() override;

  TSearchPanel* panel() const { return panel_; }
  ResultList* results() const { return results_; }
  PreviewPanel* preview() const { return preview_; }
  ChooserTableModel* chooserModel() const { return chooserModel_; }
  QMenu* popSelectDB = nullptr;  // the chooser's column menu

  // The search button's action after the histories were written: stops a
  // running search, or starts one over the checked databases.
  void startOrStop();
  bool searchRunning() const;
  // Closing the window while a search runs: the button's action stops it.
  void stopForClose();
  // Serves the worker's hand-overs until it ended and puts every delivered
  // row into the grid (tests and close).
  void waitForSearch();

  // The checked rows of the chooser, in the grid's order.
  std::vector<SearchDatabase> checkedDatabases() const;
  // The request a click would start now: the panel's criteria and the
  // checked databases.
  SearchRequest takeRequest();

  // Gives the focus back to the control used last on the Search tab.
  void focusLastControl();
  void setColoredLines(bool on);
  void setOriginalIcons(bool on);
  void retranslate();
  // The phrases that made files match in the last content search (for the
  // preview's phrase list).
  const QStringList& foundPhrases() const { return foundPhrases_; }

signals:
  void searchFinishedSignal();

private:
  void buildChooser();
  void showBatchCount();
  // Waits until the worker has ended and lets it go (its hand-overs are
  // served meanwhile); nothing without a worker.
  void joinWorker();
  // Lets a worker go that has ended by itself.
  void reapWorker();

  void searchStarted() override;
  void deliverBatch(SearchBatch& batch) override;
  void deliverRow(const SearchRowDelivery& row) override;
  void gaugeStart(int64_t maximum) override;
  void gaugePosition(int64_t position) override;
  void gaugeEnd() override;
  void readError(const Text& message, const std::string& detail) override;
  void folderTableMissing(const Text& title, const std::string& detail) override;
  void searchFinished(const SearchEnd& end) override;

  TMainForm& form_;
  TSearchPanel* panel_ = nullptr;
  ResultList* results_ = nullptr;
  PreviewPanel* preview_ = nullptr;
  ChooserTableModel* chooserModel_ = nullptr;
  QSortFilterProxyModel* chooserSorted_ = nullptr;
  MainThread& handOver_;

  std::unique_ptr<ThSearch_FilesDB> worker_;
  int64_t gaugeScale_ = 1;
  QStringList foundPhrases_;
};

}  // namespace mrv
