#include "search/SearchTab.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseChooser.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/IndexTab.h"
#include "catalogue/RowNumberDelegate.h"
#include "core/RunState.h"
#include "indexing/IndexRun.h"
#include "indexing/QtMainThread.h"
#include "results/PreviewPanel.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/ChooserTableModel.h"
#include "search/SearchRequest.h"
#include "search/TSearchPanel.h"
#include "search/ThSearch_FilesDB.h"
#include "ui/InfoLine.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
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

// A plain click on the chooser records it as the control used last.
class ClickRecorder : public QObject {
public:
  ClickRecorder(QObject* parent, std::function<void()> onPress) : QObject(parent), onPress_(std::move(onPress)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      onPress_();
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> onPress_;
};

}  // namespace

SearchTab::SearchTab(TMainForm& form)
    : QObject(&form), form_(form), handOver_(*form.handOver) {
  panel_ = new TSearchPanel(form.tntpnlSearch);
  if (!form.tntpnlSearch->layout()) {
    auto* layout = new QVBoxLayout(form.tntpnlSearch);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  form.tntpnlSearch->layout()->addWidget(panel_);
  form.tntpnlSearch->setMinimumHeight(panel_->minimumSizeHint().height());
  panel_->loadHistories(form.paths.ini);
  connect(panel_, &TSearchPanel::searchClicked, this, &SearchTab::startOrStop);

  results_ = new ResultList(form, this);
  results_->recordFocus = [this](FocusCode code) { panel_->LastFocusCode = code; };
  connect(form.tntpnlPanelInfoSearch, &InfoLine::doubleClicked, results_, &ResultList::resetColumnWidths);
  connect(results_->model(), &ResultTableModel::batchAppended, this, &SearchTab::showBatchCount);
  preview_ = new PreviewPanel(form, *results_, this);
  QItemSelectionModel* selection = results_->nxtgrdResult->selectionModel();
  connect(selection, &QItemSelectionModel::selectionChanged, preview_, &PreviewPanel::selectionChanged);
  connect(selection, &QItemSelectionModel::currentRowChanged, preview_, &PreviewPanel::selectionChanged);
  // A file about to be moved or deleted is let go of first.
  results_->beforeFilesChange = [this](const std::vector<FileOpItem>& items) {
    const std::string shown = preview_->shownPath().toStdString();
    for (const FileOpItem& item : items)
      if (!shown.empty() && (shown == item.path || shown.starts_with(item.path + "/")))
        preview_->closeViewer();
  };

  buildChooser();
  connect(form.indexTab, &IndexTab::catalogueGridPressed, this,
          [this] { panel_->LastFocusCode = FocusCode::Catalogue; });
  connect(form.TntPageControl1, &QTabWidget::currentChanged, this, [this] {
    if (form_.TntPageControl1->currentWidget() == form_.tntTabSearch)
      focusLastControl();
  });
}

void SearchTab::buildChooser() {
  using K = ChooserTableModel;
  QTableView* grid = form_.nxtgrdSelectDBSearch;
  chooserModel_ = new ChooserTableModel(form_.chooser, this);
  chooserSorted_ = new GridSortModel(K::SortRole, {K::ColNumber, K::ColFiller}, this);
  chooserSorted_->setSourceModel(chooserModel_);
  grid->setModel(chooserSorted_);
  grid->setItemDelegateForColumn(K::ColNumber, new RowNumberDelegate(grid));
  grid->setSortingEnabled(true);
  grid->horizontalHeader()->setSortIndicatorShown(true);
  grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  grid->horizontalHeader()->setMinimumSectionSize(8);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setColumnHidden(K::ColRealName, true);
  QHeaderView* header = grid->horizontalHeader();
  const std::pair<int, int> widths[] = {{K::ColNumber, 30}, {K::ColCheck, 22}, {K::ColDatabase, 120},
                                        {K::ColItems, 78}, {K::ColFiller, 8}};
  for (const auto& [column, width] : widths)
    header->resizeSection(column, width);
  header->setSectionResizeMode(K::ColCheck, QHeaderView::Fixed);
  grid->setToolTip(qText("06000120"_text));

  connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // The check box cell flips by its own click; elsewhere the double-click does.
    if (index.isValid() && index.column() != ChooserTableModel::ColCheck)
      chooserModel_->toggle(chooserSorted_->mapToSource(index).row());
  });
  grid->viewport()->installEventFilter(new ClickRecorder(this, [this] { panel_->LastFocusCode = FocusCode::Chooser; }));

  popSelectDB = new QMenu(grid);
  popSelectDB->setObjectName(QStringLiteral("popSelectDB"));
  struct Item {
    const char* name;
    TextId caption;
    int column;
  };
  const Item items[] = {{"Number2", "08000300"_text, K::ColNumber},
                        {"Checkbox1", "08000310"_text, K::ColCheck},
                        {"Database1", "02000110"_text, K::ColDatabase},
                        {"Items2", "02000120"_text, K::ColItems},
                        {"Date1", "01000150"_text, K::ColLastUpdate}};
  for (const Item& item : items) {
    QAction* a = popSelectDB->addAction(qText(item.caption));
    a->setObjectName(QLatin1String(item.name));
    a->setCheckable(true);
    a->setChecked(true);
    a->setData(item.column);
    a->setProperty("textId", item.caption.value);
    const int column = item.column;
    connect(a, &QAction::toggled, grid, [grid, column](bool on) { grid->setColumnHidden(column, !on); });
    if (item.column == K::ColCheck)
      popSelectDB->addSeparator();
  }
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this,
          [this, header](const QPoint& at) { popSelectDB->popup(header->mapToGlobal(at)); });
}

SearchTab::~SearchTab() {
  // The worker reports to this object: it must end first. (The window's
  // close stops it earlier, through stopForClose.)
  if (worker_)
    form_.runState.SearchStop = true;
  joinWorker();
}

std::vector<SearchDatabase> SearchTab::checkedDatabases() const {
  // In the grid's order, which the user may have sorted.
  std::vector<SearchDatabase> dbs;
  const QAbstractItemModel* shown = form_.nxtgrdSelectDBSearch->model();
  const auto* sorted = qobject_cast<const QSortFilterProxyModel*>(shown);
  const int rows = shown ? shown->rowCount() : 0;
  for (int row = 0; row < rows; ++row) {
    const int source = sorted ? sorted->mapToSource(sorted->index(row, 0)).row() : row;
    if (source < 0 || source >= form_.chooser.size())
      continue;
    const ChooserRow& r = form_.chooser.at(source);
    if (r.Checked)
      dbs.push_back({r.NameDatabase, r.RealName});
  }
  return dbs;
}

SearchRequest SearchTab::takeRequest() {
  SearchRequest request = panel_->takeRequest();
  request.Databases = checkedDatabases();
  return request;
}

bool SearchTab::searchRunning() const { return form_.runState.SearchRunning; }

void SearchTab::joinWorker() {
  if (!worker_)
    return;
  worker_->wait();
  worker_.reset();
}

void SearchTab::reapWorker() {
  if (worker_ && worker_->finished())
    worker_.reset();
}

void SearchTab::startOrStop() {
  if (form_.runState.SearchRunning) {
    form_.runState.SearchRunning = false;
    form_.runState.SearchStop = true;
    joinWorker();
    panel_->setBusy(false);
    return;
  }
  if (form_.catalogue.empty())
    return;
  // A worker that ended by itself is joined before the next one starts.
  joinWorker();
  results_->resetForSearch();
  foundPhrases_.clear();
  preview_->closeViewer();
  preview_->clearThumbnails();
  preview_->setFindWords({});
  form_.nxprgrsSearch->setValue(0);
  form_.runState.SearchRunning = true;
  form_.runState.SearchStop = false;
  worker_ = std::make_unique<ThSearch_FilesDB>(takeRequest(), form_.paths, form_.runState, handOver_,
                                               static_cast<SearchSink&>(*this), currentSearchTexts());
  worker_->start();
  panel_->setBusy(true);
}

void SearchTab::stopForClose() {
  if (form_.runState.SearchRunning)
    panel_->BitBttnSearchClick();
  joinWorker();
}

void SearchTab::waitForSearch() {
  joinWorker();
  results_->model()->finishPending();
}

void SearchTab::focusLastControl() {
  const FocusCode code = panel_->LastFocusCode;
  if (panel_->focusControl(code))
    return;
  if (code == FocusCode::Chooser)
    form_.nxtgrdSelectDBSearch->setFocus(Qt::OtherFocusReason);
  else if (code == FocusCode::ResultGrid)
    results_->nxtgrdResult->setFocus(Qt::OtherFocusReason);
}

void SearchTab::setColoredLines(bool on) { results_->model()->setColoredLines(on); }

void SearchTab::setOriginalIcons(bool on) { results_->model()->setOriginalIcons(on); }

void SearchTab::retranslate() {
  panel_->retranslate();
  results_->retranslate();
  chooserModel_->retranslate();
  form_.nxtgrdSelectDBSearch->setToolTip(qText("06000120"_text));
  for (QAction* a : popSelectDB->actions())
    if (const QVariant id = a->property("textId"); id.isValid())
      a->setText(qText(TextId{id.toInt()}));
}

// Hand-overs of the worker; each runs on the main thread.

void SearchTab::searchStarted() {
  form_.tntpnlPanelInfoSearch->setSearchBusy(true);
  form_.tntpnlPanelInfoIndex->setSearchBusy(true);
}

void SearchTab::deliverBatch(SearchBatch& batch) {
  // "Found:" follows when the rows are in the grid (showBatchCount).
  results_->model()->appendBatch(batch);
}

void SearchTab::showBatchCount() {
  form_.tntpnlFoundSearch->setText(qText(texts::SearchFoundWord) + u' ' +
                                   QString::number(results_->model()->rowCount()));
}

void SearchTab::deliverRow(const SearchRowDelivery& row) {
  results_->model()->appendRow(row);
  form_.tntpnlFoundSearch->setText(qs(row.FoundText));
}

void SearchTab::gaugeStart(int64_t maximum) {
  // The bar counts in int: a list longer than that moves it in steps.
  gaugeScale_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
  // A bar from 0 to 0 would turn into a busy animation that outlives the
  // search; an empty list shows an empty bar instead.
  form_.nxprgrsSearch->setRange(0, static_cast<int>(std::max<int64_t>(1, maximum / gaugeScale_)));
  form_.nxprgrsSearch->setValue(0);
  form_.nxprgrsSearch->setTextVisible(true);
}

void SearchTab::gaugePosition(int64_t position) {
  form_.nxprgrsSearch->setValue(static_cast<int>(position / gaugeScale_));
}

void SearchTab::gaugeEnd() {
  form_.nxprgrsSearch->setValue(0);
  form_.nxprgrsSearch->setTextVisible(false);
}

void SearchTab::readError(const Text& message, const std::string& detail) {
  const QString text = qs(message) + QStringLiteral("\n") + QString::fromStdString(detail);
  Dialogs::showWarning(&form_, text);
}

void SearchTab::folderTableMissing(const Text& title, const std::string& detail) {
  // Not an error the user must answer: the names are listed, their folders
  // are empty, and the hint line says why.
  form_.tntpnlPanelInfo->setText(qs(title) + QStringLiteral(": ") + QString::fromStdString(detail));
}

void SearchTab::searchFinished(const SearchEnd& end) {
  form_.tntpnlTimeSearch->setText(qs(end.TimeText));
  form_.tntpnlSelectedSearch->setText(qs(end.SelectedText));
  panel_->setBusy(false);
  form_.tntpnlPanelInfoSearch->setSearchBusy(false);
  form_.tntpnlPanelInfoIndex->setSearchBusy(false);
  for (const Text& phrase : end.FoundPhrases)
    foundPhrases_.append(qs(phrase));
  preview_->setFindWords(foundPhrases_);
  // The worker returns from this hand-over and ends; join it afterwards.
  QTimer::singleShot(0, this, [this] { reapWorker(); });
  emit searchFinishedSignal();
}

}  // namespace mrv
