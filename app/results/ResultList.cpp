#include "results/ResultList.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

#include "core/Format.h"
#include "results/DeleteFilesForm.h"
#include "results/PathActions.h"
#include "results/ResultExport.h"
#include "results/ResultRow.h"
#include "results/ResultTableModel.h"
#include "settings/GridColumns.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// The columns MRV.INI keeps: "#", icon, name, folder, extension, size,
// date, database; the filler is not kept.
constexpr std::array<int, 8> kResultColumns = {0, 1, 2, 3, 4, 5, 6, 7};
// Default widths of the columns 0..7 (-1: the grid's default).
constexpr int kColumnWidths[] = {16, 22, 120, 95, -1, 60, 60, 120};
constexpr int kFillerWidth = 8;
// Opening more rows than this at once is asked about first.
constexpr size_t kOpenWithoutAsking = 15;

QString captionText(TextId word) { return qText(word); }

// The user's long time format without a time-zone part, which the clock of
// a file date does not have.
QString longTimeFormat() {
  const QString format = QLocale().timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    if (!quoted && c == u't')
      continue;
    out.append(c);
  }
  return out.trimmed();
}

}  // namespace

Text exportDateText(DateTime value) {
  const CivilTime c = civilFromDateTime(value);
  QString text = QLocale().toString(QDate(c.year, c.month, c.day), QLocale::ShortFormat);
  if (c.hour != 0 || c.minute != 0 || c.second != 0)
    text += u' ' + QLocale().toString(QTime(c.hour, c.minute, c.second), longTimeFormat());
  return fromQs(text);
}

namespace {

// The rows with their positions in the whole list, for the exporter.
struct ExportRows {
  std::vector<ResultRow> rows;
  std::vector<ExportedRow> exported;
  ExportRows(const ResultTableModel& model, const std::vector<int>& selected) {
    rows.reserve(selected.size());
    for (int row : selected)
      rows.push_back(model.row(row));
    exported.reserve(selected.size());
    for (size_t i = 0; i < selected.size(); ++i)
      exported.push_back({selected[i] + 1, rows[i]});
  }
};

}  // namespace

ResultList::ResultList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlResultGrid"));
  buildView();
  buildMenus();
  retranslate();
}

void ResultList::retranslate() {
  nxtgrdResult->setToolTip(qText("06000130"_text));
  for (const auto& [action, caption] : menuCaptions_)
    action->setText(qText(caption));
  model_->retranslate();
}

ResultList::~ResultList() = default;

void ResultList::buildView() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  model_ = new ResultTableModel(this);
  auto* grid = new QTableView(this);
  nxtgrdResult = grid;
  grid->setObjectName(QStringLiteral("nxtgrdResult"));
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setShowGrid(false);
  grid->setWordWrap(false);
  grid->setCornerButtonEnabled(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every row is one line high: the view then never measures rows, which
  // keeps a million of them as cheap as a hundred.
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(18);
  grid->setIconSize({16, 16});
  QHeaderView* header = grid->horizontalHeader();
  header->setFixedHeight(21);
  header->setHighlightSections(false);
  header->setSectionsMovable(true);
  header->setStretchLastSection(true);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // The icon column is 22 pixels and the filler 8: narrower than the style's
  // default minimum.
  header->setMinimumSectionSize(8);
  for (int column = 0; column < 8; ++column)
    if (kColumnWidths[column] > 0)
      header->resizeSection(column, kColumnWidths[column]);
  header->setSectionResizeMode(ResultTableModel::ColIcon, QHeaderView::Fixed);
  header->resizeSection(ResultTableModel::ColFiller, kFillerWidth);
  grid->setSortingEnabled(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  // "#", the icon and the filler sort nothing: a click on them leaves the
  // arrow on the column the rows are sorted by.
  connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header](int column, Qt::SortOrder order) {
    if (column < 0 || (column >= ResultTableModel::ColName && column <= ResultTableModel::ColDatabase)) {
      sortedColumn_ = column;
      sortedOrder_ = order;
      return;
    }
    const QSignalBlocker quiet(header);
    header->setSortIndicator(sortedColumn_, sortedOrder_);
  });
  grid->setDragEnabled(true);
  grid->setDragDropMode(QAbstractItemView::DragOnly);
  grid->setDefaultDropAction(Qt::CopyAction);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  grid->installEventFilter(this);
  gridViewport_ = grid->viewport();
  gridViewport_->installEventFilter(this);
  column->addWidget(grid);

  connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCounters(); });
  connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ResultList::selectionChanged);
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ResultList::selectionChanged);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateCounters(); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, &ResultList::fitNumberColumn);
  connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid())
      openRow(index.row());
  });
  connect(grid, &QWidget::customContextMenuRequested, this, &ResultList::showRowMenu);
  connect(header, &QWidget::customContextMenuRequested, this,
          [this, header](const QPoint& at) { MenuHeaderResults->popup(header->mapToGlobal(at)); });
}

void ResultList::buildMenus() {
  MenuHeaderResults = new QMenu(nxtgrdResult);
  MenuHeaderResults->setObjectName(QStringLiteral("MenuHeaderResults"));
  struct Item {
    const char* name;
    TextId caption;
    int column;
  };
  const Item items[] = {{"Number1", "08000300"_text, 0},   {"Icons1", "08000320"_text, 1},
                        {"Name1", "01000110"_text, 2},     {"Folder1", "01000120"_text, 3},
                        {"Extension1", "01000130"_text, 4}, {"Size1", "03000020"_text, 5},
                        {"Date1", "01000150"_text, 6},     {"Database1", "01000160"_text, 7}};
  for (const Item& item : items) {
    QAction* action = MenuHeaderResults->addAction(qText(item.caption));
    action->setObjectName(QLatin1String(item.name));
    menuCaptions_.emplace_back(action, item.caption);
    action->setCheckable(true);
    action->setChecked(true);
    action->setData(item.column);
    const int column = item.column;
    connect(action, &QAction::toggled, this, [this, column](bool on) { nxtgrdResult->setColumnHidden(column, !on); });
    columnActions_.push_back(action);
    if (column == 1)
      MenuHeaderResults->addSeparator();
  }

  popResults = new QMenu(nxtgrdResult);
  popResults->setObjectName(QStringLiteral("popResults"));
  const auto add = [this](const char* name, const QString& text, void (ResultList::*slot)()) {
    QAction* a = popResults->addAction(text);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QAction* open = popResults->addAction(qText("01000230"_text));
  open->setObjectName(QStringLiteral("actOpen"));
  menuCaptions_.emplace_back(open, "01000230"_text);
  connect(open, &QAction::triggered, this, &ResultList::openSelected);
  add("actOpenFolder", QStringLiteral("Open Containing Folder"), &ResultList::openContainingFolder);
  popResults->addSeparator();
  menuCaptions_.emplace_back(add("actCopy", qText("01000240"_text), &ResultList::copyFiles), "01000240"_text);
  add("actCopyPath", QStringLiteral("Copy Path"), &ResultList::copyPaths);
  popResults->addSeparator();
  add("actMoveToTrash", QStringLiteral("Move to Trash"), &ResultList::moveToTrash);
}

std::vector<int> ResultList::selectedRows() const {
  std::vector<int> rows;
  const QItemSelection selection = nxtgrdResult->selectionModel()->selection();
  if (selection.isEmpty())
    return rows;
  if (selection.size() == 1) {
    const QItemSelectionRange& r = selection.first();
    rows.reserve(static_cast<size_t>(r.bottom() - r.top() + 1));
    for (int row = r.top(); row <= r.bottom(); ++row)
      rows.push_back(row);
    return rows;
  }
  // Ranges may overlap (a row selected in two ways): mark, then read in order.
  std::vector<bool> marked(static_cast<size_t>(model_->rowCount()));
  for (const QItemSelectionRange& r : selection)
    for (int row = r.top(); row <= r.bottom(); ++row)
      marked[static_cast<size_t>(row)] = true;
  for (size_t row = 0; row < marked.size(); ++row)
    if (marked[row])
      rows.push_back(static_cast<int>(row));
  return rows;
}

void ResultList::updateCounters() {
  const std::vector<int> rows = selectedRows();
  const QString sizeWord = captionText(texts::SearchSizeWord);
  const QString selectedWord = captionText(texts::SearchSelectedWord);
  selectedSizeTotal_ = 0;
  if (rows.empty()) {
    emit sizeTextChanged(sizeWord);
    emit selectedTextChanged(selectedWord);
    return;
  }
  for (int row : rows)
    selectedSizeTotal_ += model_->size(row);
  emit sizeTextChanged(sizeWord + u' ' + qs(sizeText(selectedSizeTotal_)));
  emit selectedTextChanged(selectedWord + u' ' + QString::number(rows.size()));
}

void ResultList::clear() {
  model_->clear();
  nxtgrdResult->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  selectedSizeTotal_ = 0;
}

int ResultList::focusedRow() const {
  const QModelIndex current = nxtgrdResult->currentIndex();
  if (current.isValid() && nxtgrdResult->selectionModel()->isRowSelected(current.row()))
    return current.row();
  const std::vector<int> rows = selectedRows();
  return rows.empty() ? -1 : rows.front();
}

void ResultList::focusGrid() { nxtgrdResult->setFocus(Qt::OtherFocusReason); }

void ResultList::btnSelectAllClick() {
  nxtgrdResult->selectAll();
  updateCounters();
  const std::vector<int> rows = selectedRows();
  if (!rows.empty() && selectedSizeTotal_ <= 0)
    emit sizeTextChanged(captionText(texts::SearchSizeWord) + QStringLiteral(" 0") + qs(sizeText(selectedSizeTotal_)));
  nxtgrdResult->setFocus();
}

void ResultList::btnSelectNoneClick() {
  const bool hasRows = model_->rowCount() > 0;
  nxtgrdResult->clearSelection();
  selectedSizeTotal_ = 0;
  if (hasRows) {
    emit selectedTextChanged(captionText(texts::SearchSelectedWord) + QStringLiteral(" 0"));
    emit sizeTextChanged(captionText(texts::SearchSizeWord));
  } else {
    emit selectedTextChanged(captionText(texts::SearchSelectedWord));
  }
  nxtgrdResult->setFocus();
}

void ResultList::showError(const QString& text) { Dialogs::showError(nxtgrdResult->window(), text); }

void ResultList::btnExportFilesClick() {
  emit focusUsed(FocusCode::Export);
  const std::vector<int> rows = selectedRows();
  if (rows.empty())
    return;
  QString fileName = Dialogs::chooseFile(nxtgrdResult->window(),
                                         {.caption = qText("01000270"_text),
                                          .filter = QStringLiteral("CSV File(*.csv) (*.CSV *.csv)"),
                                          .defaultSuffix = QStringLiteral("csv"),
                                          .save = true});
  if (fileName.isEmpty())
    return;
  if (QFileInfo(fileName).suffix().isEmpty())
    fileName += QStringLiteral(".csv");
  // Written to a temporary file and renamed over the target, so a failed
  // export never leaves half a file or destroys the one it was to replace.
  QSaveFile file(fileName);
  const auto fail = [&] {
    showError(QStringLiteral("Cannot create file \"%1\". %2")
                  .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), file.errorString()));
  };
  if (!file.open(QIODevice::WriteOnly)) {
    fail();
    return;
  }
  ExportHeader header;
  const auto caption = [this](int column) {
    return fromQs(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  };
  header.Name = caption(ResultTableModel::ColName);
  header.Folder = caption(ResultTableModel::ColFolder);
  header.Extension = caption(ResultTableModel::ColExtension);
  header.Size = caption(ResultTableModel::ColSize);
  header.Date = caption(ResultTableModel::ColDate);
  header.Database = caption(ResultTableModel::ColDatabase);
  const ExportRows selected(*model_, rows);
  const std::string text = exportFileBytes(header, selected.exported, exportDateText);
  const QByteArray bytes = QByteArray::fromStdString(text);
  if (file.write(bytes) != bytes.size() || !file.commit())
    fail();
}

void ResultList::btnClipboardClick() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty())
    return;
  const ExportRows selected(*model_, rows);
  QApplication::clipboard()->setText(qs(clipboardText(selected.exported, exportDateText)));
}

// The "#" column starts 16 pixels wide, room for one digit: it widens when
// the rows' numbers would no longer fit (a blank "#" from row 10 on), and
// never narrows, so a width the user chose stays.
void ResultList::fitNumberColumn() {
  if (nxtgrdResult->isColumnHidden(ResultTableModel::ColNumber))
    return;
  const QString widest = QString::number(model_->rowCount()).fill(u'8');
  const int margin = 2 * (nxtgrdResult->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, nxtgrdResult) + 1);
  const int need = nxtgrdResult->fontMetrics().horizontalAdvance(widest) + margin + 2;
  if (nxtgrdResult->columnWidth(ResultTableModel::ColNumber) < need)
    nxtgrdResult->setColumnWidth(ResultTableModel::ColNumber, need);
}

void ResultList::readSettings(const AppSettings& st) {
  applyColumns(nxtgrdResult, MenuHeaderResults, st.ResultColumns, kResultColumns);
}

void ResultList::writeSettings(AppSettings& st) const { readColumns(nxtgrdResult, st.ResultColumns, kResultColumns); }

void ResultList::resetColumnWidths() {
  QHeaderView* header = nxtgrdResult->horizontalHeader();
  header->resizeSection(ResultTableModel::ColNumber, 50);
  header->resizeSection(ResultTableModel::ColName, 200);
  header->resizeSection(ResultTableModel::ColFolder, 300);
  header->resizeSection(ResultTableModel::ColSize, 100);
  header->resizeSection(ResultTableModel::ColDate, 150);
  header->resizeSection(ResultTableModel::ColDatabase, 100);
}

void ResultList::openRow(int row) {
  Dialogs::openUrl(QUrl::fromLocalFile(qs(model_->fullPath(row))));
}

bool ResultList::agreedToOpen(size_t count, const QString& question) {
  if (count <= kOpenWithoutAsking)
    return true;
  return Dialogs::ask(nxtgrdResult->window(), question.arg(count));
}

void ResultList::openSelected() {
  const std::vector<int> rows = selectedRows();
  if (!agreedToOpen(rows.size(), QStringLiteral("Open %1 files?")))
    return;
  for (int row : rows)
    openRow(row);
}

void ResultList::openContainingFolder() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty())
    return;
  Dialogs::openUrl(QUrl::fromLocalFile(qs(model_->folder(rows.front()))));
}

void ResultList::copyFiles() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty())
    return;
  QList<QUrl> urls;
  QByteArray gnome("copy");
  for (int row : rows) {
    const QUrl url = QUrl::fromLocalFile(qs(model_->fullPath(row)));
    urls.append(url);
    gnome += '\n' + url.toEncoded();
  }
  auto* data = new QMimeData;
  data->setUrls(urls);
  // File managers of GNOME and its relatives paste files from this form.
  data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
  QApplication::clipboard()->setMimeData(data);
}

QStringList ResultList::selectedPaths() const {
  QStringList paths;
  for (int row : selectedRows())
    paths.append(qs(model_->fullPath(row)));
  return paths;
}

void ResultList::copyPaths() { copyPathsToClipboard(selectedPaths()); }

void ResultList::moveToTrash() {
  // The list itself stays as it is: rows keep showing what the catalogue holds.
  mrv::moveToTrash(selectedPaths());
}

std::vector<FileOpItem> ResultList::selectedItems() const {
  const Text folderLabel = uiText(texts::FolderLabel);
  std::vector<FileOpItem> items;
  for (int row : selectedRows())
    items.push_back({toFsName(model_->fullPath(row)), model_->row(row).isFolderRow(folderLabel)});
  return items;
}

void ResultList::btnOpenFolderClick() {
  const std::vector<int> rows = selectedRows();
  // One folder window per selected row.
  if (!agreedToOpen(rows.size(), QStringLiteral("Open %1 folders?")))
    return;
  for (int row : rows)
    Dialogs::openUrl(QUrl::fromLocalFile(qs(model_->folder(row))));
}

QString ResultList::chooseTargetFolder(const QString& caption) {
  const QString folder = Dialogs::chooseFolder(nxtgrdResult->window(), caption, lastTargetFolder_);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return {};
  lastTargetFolder_ = folder;
  return folder;
}

void ResultList::reportFailures(const FileOpReport& report) {
  if (report.failures.empty())
    return;
  // The first few are enough to see what went wrong; the count tells the rest.
  constexpr size_t kShown = 10;
  QStringList lines;
  for (size_t i = 0; i < report.failures.size() && i < kShown; ++i)
    lines.append(QString::fromStdString(report.failures[i]));
  if (report.failures.size() > kShown)
    lines.append(QStringLiteral("... and %1 more").arg(report.failures.size() - kShown));
  showError(QStringLiteral("%1 of the selected entries could not be handled:\n%2")
                .arg(report.failures.size())
                .arg(lines.join(u'\n')));
}

void ResultList::btnCopyFilesClick() { copyOrMoveSelected(false); }

void ResultList::btnMoveFilesClick() { copyOrMoveSelected(true); }

void ResultList::copyOrMoveSelected(bool move) {
  const std::vector<FileOpItem> items = selectedItems();
  if (items.empty())
    return;
  // Titled as the button pressed.
  const QString target = chooseTargetFolder(qText(move ? "01000250"_text : "01000240"_text));
  if (target.isEmpty())
    return;
  if (move)
    emit filesAboutToChange(items);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FileOpReport report;
  (move ? moveEntries : copyEntries)(items, QFile::encodeName(target).toStdString(), report);
  QApplication::restoreOverrideCursor();
  reportFailures(report);
}

void ResultList::btnDeleteFilesClick() {
  if (selectedRows().empty())
    return;
  if (!deleteFilesForm_)
    deleteFilesForm_ = new TDeleteFilesForm(nxtgrdResult->window());
  deleteFilesForm_->prepare(qText("01000260"_text));
  const int answer = Dialogs::exec(deleteFilesForm_);
  // The selection may have changed while the dialog was open.
  const std::vector<FileOpItem> items = selectedItems();
  if (answer != QDialog::Accepted || items.empty())
    return;
  emit filesAboutToChange(items);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FileOpReport report;
  deleteEntries(items, report);
  QApplication::restoreOverrideCursor();
  reportFailures(report);
}

void ResultList::showRowMenu(const QPoint& at) {
  if (selectedRows().empty())
    return;
  popResults->popup(nxtgrdResult->viewport()->mapToGlobal(at));
}

bool ResultList::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the widgets kept at installation: events still come while
  // the window is being destroyed, when its members must not be read.
  if (watched == gridViewport_ && event->type() == QEvent::MouseButtonPress) {
    emit focusUsed(FocusCode::ResultGrid);
    return false;
  }
  if (watched == nxtgrdResult && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter opens the rows; it reaches no other control either way.
      const QModelIndex current = nxtgrdResult->currentIndex();
      if (current.isValid() && nxtgrdResult->selectionModel()->isRowSelected(current.row(), {}))
        openRow(current.row());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mrv
