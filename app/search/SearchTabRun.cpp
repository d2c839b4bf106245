// The Search tab's searches: the worker started and stopped from the search
// button, and its hand-overs, each of which runs on the main thread.
#include <QTimer>

#include <optional>
#include <utility>

#include "catalogue/Catalogue.h"
#include "core/MountTable.h"
#include "indexing/UnpluggedDisk.h"
#include "core/Format.h"
#include "core/RunState.h"
#include "results/PreviewPanel.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/ChooserPanel.h"
#include "search/SearchRequest.h"
#include "search/SearchStatusLine.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include "search/ThSearch_FilesDB.h"
#include "ui/Dialogs.h"
#include "ui/PaintHold.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

SearchTexts currentSearchTexts() {
  SearchTexts t;
  t.Found = uiText(texts::SearchFoundWord);
  t.Time = uiText(texts::SearchTimeWord);
  t.Selected = uiText(texts::SearchSelectedWord);
  t.Search = uiText(texts::SearchCaption);
  t.Stop = uiText(texts::StopSearchCaption);
  t.ErrorReadDB = uiText(texts::ErrorReadDb);
  t.Folder = uiText(texts::FolderLabel);
  return t;
}

}  // namespace

std::vector<SearchDatabase> SearchTab::checkedDatabases() const { return chooserPanel_->checkedDatabases(); }

SearchRequest SearchTab::takeRequest() {
  SearchRequest request = panel_->takeRequest();
  request.Databases = checkedDatabases();
  return request;
}

bool SearchTab::searchRunning() const { return runState_.SearchRunning; }

void SearchTab::joinWorker() {
  if (!worker_)
    return;
  worker_->wait();
  worker_.reset();
}

void SearchTab::reapWorker() {
  if (worker_ && worker_->finished())
    worker_.reset();
  reapRetired();
}

void SearchTab::stopRunning() {
  if (!runState_.SearchRunning)
    return;
  runState_.SearchRunning = false;
  runState_.SearchStop = true;
  if (worker_)
    worker_->stop();
  joinWorker();
  // Joining served the worker's end, which let the painting go.
  panel_->setBusy(false);
}

void SearchTab::letRunningGo() {
  if (!worker_ || !runState_.SearchRunning)
    return;
  worker_->retire();
  retired_.push_back(std::move(worker_));
  runState_.SearchRunning = false;
  runState_.SearchStop = true;
  // Its end, which would have stopped a content search's gauge, is dropped.
  statusLine_->stopGauge();
}

void SearchTab::reapRetired() {
  std::erase_if(retired_, [](const std::unique_ptr<ThSearch_FilesDB>& w) { return w->finished(); });
}

void SearchTab::startOrStop() {
  if (runState_.SearchRunning && !typedRun_) {
    stopRunning();
    return;
  }
  // A search typing started is replaced by the confirmed one.
  letRunningGo();
  showAfterSearch_.clear();
  startSearch(false);
}

void SearchTab::setSearchWhileTyping(bool on) { panel_->setSearchWhileTyping(on); }

void SearchTab::startTyped() {
  // Not stopped and waited for: however soon a search sees its stop, a
  // wait for it here is a stall of the window at a keystroke.
  const bool wasRunning = runState_.SearchRunning;
  letRunningGo();
  showAfterSearch_.clear();
  // An emptied box would list every entry of every database: nothing is
  // searched until there is something to search for.
  if (panel_->searchText().trimmed().isEmpty()) {
    if (wasRunning) {
      // The end that the search let go would have brought.
      panel_->setBusy(false);
      paintHold_->release();
      emit searchBusyChanged(false);
    }
    return;
  }
  startSearch(true);
}

void SearchTab::searchFor(const QString& text, const QString& show) {
  letRunningGo();
  panel_->setSearchText(text);
  startSearch(false);
  showAfterSearch_ = show;
}

void SearchTab::showAskedRow() {
  const QString path = std::exchange(showAfterSearch_, QString());
  if (path.isEmpty())
    return;
  results_->model()->finishPending();
  const int row = results_->showPath(fromQs(path));
  if (row < 0)
    return;
  // The row names its database by title; the searched databases say which
  // one that is.
  const Text title = results_->model()->database(row);
  for (const SearchDatabase& db : checkedDatabases()) {
    const int at = db.Title == title ? catalogue_.find(db.RealName) : -1;
    if (at < 0)
      continue;
    if (const std::optional<std::string> disk =
            unpluggedDiskName(paths_, db.RealName, catalogue_.at(at).Include, MountTable::current()))
      emit infoText(qText(texts::UnpluggedDisk).arg(QString::fromStdString(*disk)));
    return;
  }
}

void SearchTab::startSearch(bool typed) {
  if (catalogue_.empty())
    return;
  typedRun_ = typed;
  // A worker that ended by itself is joined before the next one starts.
  joinWorker();
  reapRetired();
  releaseWithRows_ = false;
  paintHold_->hold(this);
  results_->clear();
  statusLine_->showCaptions();
  foundPhrases_.clear();
  preview_->clear();
  preview_->setFindWords({});
  statusLine_->clearGauge();
  runState_.SearchRunning = true;
  runState_.SearchStop = false;
  worker_ = std::make_unique<ThSearch_FilesDB>(takeRequest(), paths_, runState_, handOver_,
                                               static_cast<SearchSink&>(*this), currentSearchTexts());
  // Its own stop: one it replaces may still be ending, and must not be
  // started again by this one's start.
  worker_->useOwnStop();
  // Below this thread's priority: typing and painting go on while it runs.
  worker_->yieldToHost();
  if (!retired_.empty())
    worker_->startAfter(*retired_.back());
  worker_->start();
  panel_->setBusy(true);
}

void SearchTab::setPaintHoldMs(int ms) { paintHold_->setLongest(ms); }

void SearchTab::stopForClose() {
  // Stopped, not the button pressed: over a search typing started, the
  // button would start the confirmed one.
  stopRunning();
  joinWorker();
  for (auto& w : retired_)
    w->wait();
  retired_.clear();
}

void SearchTab::waitForSearch() {
  joinWorker();
  for (auto& w : retired_)
    w->wait();
  retired_.clear();
  results_->model()->finishPending();
}

void SearchTab::searchStarted() { emit searchBusyChanged(true); }

void SearchTab::deliverBatch(SearchBatch& batch) {
  // "Found:" follows when the rows are in the grid (batchAppended).
  results_->model()->appendBatch(batch);
}

void SearchTab::deliverRow(const SearchRowDelivery& row) {
  results_->model()->appendRow(row);
  showFoundCount();
}

void SearchTab::deliverRows(const std::vector<SearchRowDelivery>& rows) {
  // The rows of one hand-over go in as one insertion, and the count follows
  // once for them all.
  results_->model()->appendRows(rows);
  showFoundCount();
}

void SearchTab::gaugeStart(int64_t maximum) { statusLine_->startGauge(maximum); }

void SearchTab::gaugePosition(int64_t position) { statusLine_->moveGauge(position); }

void SearchTab::gaugeEnd() { statusLine_->stopGauge(); }

void SearchTab::readError(const Text& message, const std::string& detail) {
  Dialogs::showWarning(window(), qs(message) + QStringLiteral("\n") + QString::fromStdString(detail));
}

void SearchTab::databaseDamaged(const Text& title, const std::string& detail) {
  // Not an error the user must answer: the other databases are listed, and
  // the information line says why this one is not.
  emit infoText(qs(title) + QStringLiteral(": ") + QString::fromStdString(detail));
}

void SearchTab::databaseWaiting(const Text& title) {
  emit infoText(qText(texts::DatabaseWaiting).arg(qs(title)));
}

void SearchTab::searchFinished(const SearchEnd& end) {
  statusLine_->showTime(qs(durationText(end.ElapsedMilliseconds)));
  // The selection as it is now: a row may have been selected while the
  // search ran; without one the count reads 0.
  if (results_->selectedRows().empty())
    statusLine_->showSelected(QStringLiteral("0"));
  else
    results_->updateCounters();
  panel_->setBusy(false);
  emit searchBusyChanged(false);
  // The tab paints the new rows once they are all in the grid.
  if (results_->model()->hasPending())
    releaseWithRows_ = true;
  else
    paintHold_->release();
  for (const Text& phrase : end.FoundPhrases)
    foundPhrases_.append(qs(phrase));
  preview_->setFindWords(foundPhrases_);
  // The worker returns from this hand-over and ends; join it afterwards.
  QTimer::singleShot(0, this, [this] { reapWorker(); });
  showAskedRow();
  emit searchFinishedSignal();
}

}  // namespace mrv
