/*
 * The table model behind the result grid: the loader holds the found records and sorts them, while
 * the model tracks in shownRows_ how many of them the grid has been told about. A large insertion
 * at the end is announced in parts of showRowsAtOnce_ rows, each on a queued turn of the event
 * loop, and batchAppended waits until the last part is in. insertingRows and insertedRows bracket
 * an insertion of rows first..last, reordering and reordered bracket a sort, and cleared ends a
 * reset. Icons are cached by row number, so every change of row numbers drops that cache. Notes
 * give rows a text and a background colour; dragged rows go out as file URLs.
 */
#include "results/ResultTableModel.h"

#include <QColor>
#include <QFileIconProvider>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <map>
#include <functional>
#include <utility>

#include "core/Format.h"
#include "results/ExtensionColour.h"
#include "results/FilePaths.h"
#include "results/ResultSort.h"
#include "search/SearchSink.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// Even rows (0-based) are light grey, so the rows shown as #1, #3, #5 ...
const QColor kEvenRowBackground(0xF8, 0xF8, 0xF8);
}  // namespace

// The loader gets the model, a way to run a call on the model's thread, and resultSortOrder as the
// sort it runs.
ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent),
      loader_(
          *this,
          // A thread's end comes back through the event queue, dropped if
          // the model went first.
          [this](std::function<void()> call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); },
          resultSortOrder) {}

ResultTableModel::~ResultTableModel() {
  // A running sort is reported ended, as when it is dropped; the loader
  // then waits for every thread.
  loader_.dropSort();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  // Rows past shownRows_ are held but not yet announced, so the grid never asks for them; a valid
  // parent has no children in this flat table.
  return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

Text ResultTableModel::name(int row) const { return rows().name(static_cast<size_t>(row)); }

Text ResultTableModel::folder(int row) const { return rows().folder(static_cast<size_t>(row)); }

// The folder label is passed so that a folder row has that text in place of an extension.
Text ResultTableModel::extension(int row) const {
  return rows().extension(static_cast<size_t>(row), uiText(texts::FolderLabel));
}

Text ResultTableModel::database(int row) const { return rows().titleOf(record(row)); }

Text ResultTableModel::fullPath(int row) const { return rows().fullPath(static_cast<size_t>(row)); }

ResultRow ResultTableModel::row(int row) const {
  return rows().row(static_cast<size_t>(row), uiText(texts::FolderLabel));
}

int64_t ResultTableModel::size(int row) const { return record(row).size; }

DateTime ResultTableModel::date(int row) const { return record(row).date; }

bool ResultTableModel::isFolder(int row) const { return record(row).isFolder; }

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  // Also guards against rows that are held but not yet shown.
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const int row = index.row();
  const Record& r = record(row);
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        // Shown 1-based: row 0 appears as 1.
        case ColNumber: return row + 1;
        // Kept bytes of a name (a line feed, bytes that are not UTF-8) show
        // as pictures; the operations use the bytes themselves.
        case ColName: return shownText(rows().nameOf(r));
        // A row whose folderOf is empty shows an empty folder cell.
        case ColFolder: return rows().folderOf(r) ? shownText(*rows().folderOf(r)) : QString();
        case ColExtension: return shownText(extension(row));
        case ColSize: return qs(countText(static_cast<double>(r.size)));
        case ColDate: return dateTimeDisplay(r.date);
        case ColDatabase: return qs(rows().titleOf(r));
        // A note of -1 means the row has none; any other value indexes notes_.
        case ColNote: return r.note >= 0 ? notes_[static_cast<size_t>(r.note)].text : QString();
        default: return {};
      }
    case Qt::DecorationRole:
      if (index.column() == ColIcon)
        return rowIcon(row);
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == ColNumber || index.column() == ColSize)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      if (index.column() == ColIcon)
        return QVariant(Qt::AlignCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // A note's colour takes the place of the striping.
      if (r.note >= 0)
        return notes_[static_cast<size_t>(r.note)].colour;
      if (row % 2 == 0)
        return kEvenRowBackground;
      return {};
    case Qt::ForegroundRole: {
      // With coloured lines off, and for folders, the grid's default text colour stays; files are
      // coloured by their name's extension.
      if (!coloredLines_ || r.isFolder)
        return {};
      const std::optional<uint32_t> rgb = extensionColour(extensionOf(rows().nameOf(r)));
      if (!rgb)
        return {};
      return QColor::fromRgb(static_cast<QRgb>(*rgb));
    }
    case Qt::ToolTipRole:
      if (index.column() == ColName || index.column() == ColFolder)
        return shownText(fullPath(row));
      return {};
    default: return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case ColNumber: return QStringLiteral("#");
    case ColName: return qText("01000110"_text);
    case ColFolder: return qText("01000120"_text);
    case ColExtension: return qText("01000130"_text);
    case ColSize: return qText("01000140"_text);
    case ColDate: return qText("01000150"_text);
    case ColDatabase: return qText("01000160"_text);
    // Set by setNotes, emptied by cleared.
    case ColNote: return noteCaption_;
    default: return QString();
  }
}

// The captions are read from the interface texts on each headerData call, so telling the grid is
// enough.
void ResultTableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  // Cells can be selected and dragged, never edited.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

void ResultTableModel::clear() {
  // Read before the loader clears, so notesChanged goes out only when there were notes before.
  const bool hadNotes = hasNotes();
  loader_.clear();
  if (hadNotes)
    emit notesChanged();
}

void ResultTableModel::cleared() {
  // Nothing is shown and no batch waits; endResetModel closes the reset begun before the rows were
  // emptied.
  shownRows_ = 0;
  batchDoneWhenShown_ = false;
  resetIcons();
  notes_.clear();
  noteCaption_.clear();
  endResetModel();
}

void ResultTableModel::appendBatch(SearchBatch& batch) { loader_.appendBatch(batch); }

void ResultTableModel::appendRow(const SearchRowDelivery& delivery) { loader_.appendRow(delivery); }

void ResultTableModel::appendRows(const std::vector<SearchRowDelivery>& rows) { loader_.appendRows(rows); }

void ResultTableModel::finishPending() {
  // After the loader has taken in everything, all of it is announced to the grid.
  loader_.finishPending();
  showAll();
}

void ResultTableModel::insertingRows(size_t first, size_t last) {
  // Example: 100 of 500 rows shown. New rows at 500 join the parts still to come (Later); new rows
  // at 200 first make the grid show all 500, so the insertion lands among rows it has.
  if (shownRows_ < rows().size()) {
    // Rows behind those still to show go in with them; any other place
    // needs the rows before it in the grid first.
    if (first == rows().size()) {
      announced_ = Announced::Later;
      return;
    }
    showAll();
  }
  // Example: showRowsAtOnce_ 1000 and rows 0..4999 arriving with nothing shown: only 0..999 are
  // announced now (Start), the rest by showLater.
  if (first == shownRows_ && last - first + 1 > showRowsAtOnce_) {
    announced_ = Announced::Start;
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + showRowsAtOnce_ - 1));
    return;
  }
  announced_ = Announced::Whole;
  beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
}

void ResultTableModel::insertedRows(size_t first, size_t last) {
  switch (announced_) {
    case Announced::Whole:
      // Every announced row is now shown.
      shownRows_ += last - first + 1;
      endInsertRows();
      // Rows below moved down, so their resolved icons are stale.
      if (last + 1 < shownRows_)
        resetIcons();
      break;
    case Announced::Start:
      // Only the first part counted; showLater queues the rest.
      shownRows_ += showRowsAtOnce_;
      endInsertRows();
      showLater();
      break;
    case Announced::Later: break;  // the rows before are on their way
  }
}

void ResultTableModel::batchDone() {
  // While rows wait to be shown, the signal is held until the last part is in.
  batchDoneWhenShown_ = shownRows_ < rows().size();
  if (!batchDoneWhenShown_)
    emit batchAppended();
}

void ResultTableModel::showMore(size_t most) {
  // Clamped to the rows held: 900 shown of 1000 with most 1000 gives end 1000, a 100-row
  // insertion.
  const size_t end = std::min(rows().size(), shownRows_ + most);
  if (end <= shownRows_)
    return;
  beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(end - 1));
  shownRows_ = end;
  endInsertRows();
}

void ResultTableModel::showLater() {
  // Only one queued step at a time; a second call while one waits does nothing.
  if (std::exchange(showPosted_, true))
    return;
  // Queued: the timers, input and painting of this turn come first.
  QMetaObject::invokeMethod(this, [this] {
    // Cleared first so that the showLater call below can queue the next part.
    showPosted_ = false;
    showMore(showRowsAtOnce_);
    if (shownRows_ < rows().size()) {
      showLater();
      return;
    }
    // On a turn of its own too: what follows the batch (the grid placing
    // its rows, then painting them) must not add to the last part's time.
    QMetaObject::invokeMethod(this, [this] {
      // Checked again on this later turn, since a clear or new rows may have come in between; the
      // exchange lets the held signal go out once.
      if (shownRows_ == rows().size() && std::exchange(batchDoneWhenShown_, false))
        emit batchAppended();
    }, Qt::QueuedConnection);
  }, Qt::QueuedConnection);
}

void ResultTableModel::showAll() {
  showMore(rows().size());
  // A batch whose signal was held is reported now that all its rows are shown.
  if (std::exchange(batchDoneWhenShown_, false))
    emit batchAppended();
}

void ResultTableModel::reordering() {
  // The selection is kept by the rows the grid has: all of them.
  showAll();
  beginResetModel();
}

void ResultTableModel::sort(int column, Qt::SortOrder order) {
  static const std::map<int, ResultSortKey> keys = {
      {ColName, ResultSortKey::Name}, {ColFolder, ResultSortKey::Folder}, {ColExtension, ResultSortKey::Extension},
      {ColSize, ResultSortKey::Size}, {ColDate, ResultSortKey::Date},     {ColDatabase, ResultSortKey::Database}};
  // The number, icon and note columns do not sort; only the six columns in the map are passed on.
  if (column < ColName || column > ColDatabase)
    return;
  // The folder label is what folder rows sort by in the extension column.
  loader_.sort(keys.at(column), order == Qt::DescendingOrder, uiText(texts::FolderLabel));
}

void ResultTableModel::reordered(const std::vector<uint32_t>& oldRows) {
  // The icon list is keyed by row number, which just changed.
  resetIcons();
  // reordering had already shown every row, and the new order covers them all.
  shownRows_ = rows().size();
  endResetModel();
  // The old row numbers let the result list put its selection back.
  emit rowsReordered(oldRows);
}

void ResultTableModel::setNotes(const QString& caption, std::vector<RowNote> notes,
                                const std::vector<int32_t>& noteOfRow) {
  // Everything pending is shown first, so the notes and the dataChanged range cover every row.
  finishPending();
  noteCaption_ = caption;
  notes_ = std::move(notes);
  // The notes' indices per row go to the loader, which holds the records.
  loader_.setNotes(noteOfRow);
  emit headerDataChanged(Qt::Horizontal, ColNote, ColNote);
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  emit notesChanged();
}

int32_t ResultTableModel::noteOf(int row) const { return record(row).note; }

void ResultTableModel::groupByNote() { loader_.groupByNote(); }

void ResultTableModel::resetIcons() const {
  // Callable from const methods such as rowIcon, so these caches are mutable.
  iconResults_.clear();
  resolvedRows_.clear();
}

void ResultTableModel::refreshIcons() {
  resetIcons();
  // The icons by extension go too, as a switch of icon kind or colouring must not reuse them;
  // dataChanged makes the grid ask again.
  iconByExtension_.clear();
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void ResultTableModel::setColoredLines(bool on) {
  if (coloredLines_ == on)
    return;
  coloredLines_ = on;
  refreshIcons();
}

void ResultTableModel::setOriginalIcons(bool on) {
  if (originalIcons_ == on)
    return;
  originalIcons_ = on;
  refreshIcons();
}

QIcon ResultTableModel::iconFor(const Record& r) const {
  // One provider serves every call.
  static const QFileIconProvider provider;
  if (r.isFolder)
    return provider.icon(QFileIconProvider::Folder);
  const TextView name = rows().nameOf(r);
  if (originalIcons_) {
    const std::optional<TextView> dir = rows().folderOf(r);
    // Original icons come from the file at its full path, folder plus name.
    return fileIcon(fsPath(dir ? Text(*dir) + Text(name) : Text(name)), true);
  }
  // By extension alone: the file itself is never opened or even looked up.
  const QString ext = qs(extensionOf(name));
  auto it = iconByExtension_.constFind(ext);
  if (it != iconByExtension_.constEnd())
    return it.value();
  static const QMimeDatabase mimes;
  // A placeholder base name before the extension, so that the MIME database matches by the
  // extension alone.
  const QIcon icon = typeIcon(mimes.mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension));
  iconByExtension_.insert(ext, icon);
  return icon;
}

QIcon ResultTableModel::rowIcon(int row) const {
  // Past the limit the whole cache is dropped, not trimmed.
  if (iconResults_.size() > kIconCacheLimit)
    resetIcons();
  const auto found = resolvedRows_.constFind(row);
  // A stored -1 remembers a row with no icon, so it is not looked up again.
  if (found != resolvedRows_.constEnd())
    return found.value() >= 0 ? iconResults_.value(found.value()) : QIcon();
  const QIcon icon = iconFor(record(row));
  if (icon.isNull()) {
    resolvedRows_.insert(row, -1);
    return {};
  }
  iconResults_.append(icon);
  resolvedRows_.insert(row, static_cast<int>(iconResults_.size()) - 1);
  return icon;
}

QStringList ResultTableModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* ResultTableModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(indexes.size()));
  for (const QModelIndex& i : indexes)
    if (i.isValid())
      rows.push_back(i.row());
  // A drag gives one index per selected cell, so each row appears once per column; sorting and
  // removing repeats leaves one URL per row, in row order.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QList<QUrl> urls;
  urls.reserve(static_cast<qsizetype>(rows.size()));
  for (int row : rows)
    urls.append(fileUrl(fsPath(fullPath(row))));
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

Qt::DropActions ResultTableModel::supportedDragActions() const {
  // The receiving program picks whether to copy, move or link the dragged files.
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace mrv
