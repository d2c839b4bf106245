#pragma once
// The "Search" tab: the search criteria and the database chooser on the
// left (a bar's button shuts them away), the results with their status line
// and buttons on the right, and the preview beside or below them. It runs
// the searches: the search button starts the worker over the checked
// databases, or stops it, and the worker's hand-overs fill the grid, the
// status line and the gauge.
//
// The catalogue, the chooser, the run state and the program folders are the
// program's; the worker's hand-overs go through the window's queue, which
// the index run drains too, so waiting for either worker serves both.
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "search/FocusCode.h"
#include "search/SearchSink.h"

namespace mrv {

class Catalogue;
class ChooserPanel;
class CollapsibleSplitter;
class DatabaseChooser;
class MainThread;
class OfflineMarks;
class PaintHold;
class PreviewPanel;
class ResultButtons;
class ResultList;
class ResultsArea;
class SearchStatusLine;
class TSearchPanel;
class ThSearch_FilesDB;
struct AppPaths;
struct AppSettings;
struct RunState;
struct SearchDatabase;
struct SearchRequest;

class SearchTab : public QWidget, private SearchSink {
  Q_OBJECT
public:
  SearchTab(const AppPaths& paths, RunState& runState, const Catalogue& catalogue, DatabaseChooser& chooser,
            MainThread& handOver, QWidget* parent = nullptr);
  ~SearchTab() override;

  TSearchPanel* panel() const { return panel_; }
  ResultList* results() const { return results_; }
  PreviewPanel* preview() const { return preview_; }
  ResultsArea* area() const { return area_; }

  // The search button's action after the histories were written: stops a
  // running search, or starts one over the checked databases. A search
  // that typing started is not stopped but replaced by the confirmed one.
  void startOrStop();
  // Search while typing (the setup option): a pause in typing stops the
  // running search and starts the next, without touching the histories.
  void setSearchWhileTyping(bool on);
  // A search asked from the desktop (`morvane --search TEXT --show PATH`):
  // the text in the search box and a search; once it is done the row of
  // `show` (a full path) is selected, and when that file's disk is not
  // there the information line names the disk to plug in.
  void searchFor(const QString& text, const QString& show);
  bool searchRunning() const;
  // Closing the window while a search runs: the button's action stops it.
  void stopForClose();
  // The longest a search holds the tab's painting (tests lengthen it).
  void setPaintHoldMs(int ms);
  // Serves the worker's hand-overs until it ended and puts every delivered
  // row into the grid (tests and close).
  void waitForSearch();

  // The checked rows of the chooser, in the grid's order.
  std::vector<SearchDatabase> checkedDatabases() const;
  // The request a click would start now: the panel's criteria and the
  // checked databases.
  SearchRequest takeRequest();

  // The control used last on the tab, to which the focus returns when the
  // tab is shown again.
  FocusCode lastFocus() const { return LastFocusCode; }
  void recordFocus(FocusCode code) { LastFocusCode = code; }
  void focusLastControl();

  // The setup dialog's options and history resets.
  void setColoredLines(bool on);
  void setOriginalIcons(bool on);
  void clearSearchHistory();
  void clearContentHistory();
  // Icons of files may have changed while the window was away.
  void refreshIcons();
  void retranslate();
  // The marks of databases that cannot be reached now, for the chooser.
  void setOfflineMarks(const OfflineMarks* marks);
  // The grids' columns and checks, the bars and the preview's place and
  // size from the settings, and back.
  void readSettings(const AppSettings& settings);
  void writeSettings(AppSettings& settings) const;
  // Keeps the preview inside the tab after the window changed its size.
  void fitPreview();
  // Double-click on the information line.
  void resetResultColumnWidths();
  // The phrases that made files match in the last content search (for the
  // preview's phrase list).
  const QStringList& foundPhrases() const { return foundPhrases_; }

signals:
  void searchBusyChanged(bool busy);
  // A note for the information line.
  void infoText(const QString& text);
  void searchFinishedSignal();

protected:
  void changeEvent(QEvent* event) override;

private:
  QWidget* buildLeftPart();
  // The criteria and the chooser at the width their font needs.
  void fitLeftPart();
  QWidget* buildResultsColumn();
  void connectParts();
  // Shows the selected rows in the preview as its mode asks.
  void previewSelection();
  // "Found:" with the rows in the grid.
  void showFoundCount();
  // Waits until the worker has ended and lets it go (its hand-overs are
  // served meanwhile); nothing without a worker.
  void joinWorker();
  // Lets a worker go that has ended by itself.
  void reapWorker();
  // Stops a running search and waits for its end (nothing when none runs).
  void stopRunning();
  // For a search that replaces the running one: lets the running one go
  // without waiting for its end; what it still finds is dropped.
  void letRunningGo();
  // Lets the searches go that were let go and have ended since.
  void reapRetired();
  void startSearch(bool typed);
  void startTyped();
  // The row asked for by searchFor, once the rows are in.
  void showAskedRow();

  bool wantsFolderLines() const override { return true; }
  void searchStarted() override;
  void deliverBatch(SearchBatch& batch) override;
  void deliverRow(const SearchRowDelivery& row) override;
  void gaugeStart(int64_t maximum) override;
  void gaugePosition(int64_t position) override;
  void gaugeEnd() override;
  void readError(const Text& message, const std::string& detail) override;
  void databaseDamaged(const Text& title, const std::string& detail) override;
  void databaseWaiting(const Text& title) override;
  void deliverRows(const std::vector<SearchRowDelivery>& rows) override;
  void searchFinished(const SearchEnd& end) override;

  const AppPaths& paths_;
  RunState& runState_;
  const Catalogue& catalogue_;
  // "Plug in the disk ..." for a row of an offline database ("" when its
  // disk is there or unknown).
  QString unpluggedDiskText(const Text& title) const;
  DatabaseChooser& chooser_;
  MainThread& handOver_;

  CollapsibleSplitter* jvntscpspltrSpliterNextGrid = nullptr;
  QWidget* tntpnlPanelSearch = nullptr;
  QWidget* tntpnlSearch = nullptr;  // the search criteria panel sits here
  TSearchPanel* panel_ = nullptr;
  ChooserPanel* chooserPanel_ = nullptr;
  QWidget* tntpnlResults = nullptr;
  ResultList* results_ = nullptr;
  SearchStatusLine* statusLine_ = nullptr;
  ResultButtons* buttons_ = nullptr;
  PreviewPanel* preview_ = nullptr;
  ResultsArea* area_ = nullptr;

  FocusCode LastFocusCode = FocusCode::None;
  std::unique_ptr<ThSearch_FilesDB> worker_;
  // Searches replaced while running, ending on their threads; the newest last.
  std::vector<std::unique_ptr<ThSearch_FilesDB>> retired_;
  QStringList foundPhrases_;
  PaintHold* paintHold_ = nullptr;
  // The search has ended and the hold lasts until its last rows are in.
  bool releaseWithRows_ = false;
  bool typedRun_ = false;  // the running search was started by typing
  QString showAfterSearch_;
};

}  // namespace mrv
