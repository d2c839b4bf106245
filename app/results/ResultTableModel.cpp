#include "results/ResultTableModel.h"

#include <QColor>
#include <QFileIconProvider>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <map>
#include <stop_token>

#include "core/Format.h"
#include "results/ExtensionColour.h"
#include "results/FilePaths.h"
#include "results/ResultSort.h"
#include "search/SearchSink.h"
#include "ui/StartFor.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// Even rows (0-based) are light grey, so the rows shown as #1, #3, #5 ...
const QColor kEvenRowBackground(0xF8, 0xF8, 0xF8);
}  // namespace

struct ResultTableModel::SortJob {
  ResultSortInput input;
  int column = 0;
  std::vector<uint32_t> order;  // written by the job, read once it was joined
  BackgroundThread job;
};

struct ResultTableModel::PendingBatch {
  std::vector<Record> records;  // likewise
  BackgroundThread job;            // not started for a batch read on the main thread
};

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

ResultTableModel::~ResultTableModel() {
  // Every thread ends before any member goes: their `done` names this model.
  dropPending();
  dropSort();
  droppedSorts_.clear();
  releaser_.reset();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

Text ResultTableModel::name(int row) const { return rows_.name(static_cast<size_t>(row)); }

Text ResultTableModel::folder(int row) const { return rows_.folder(static_cast<size_t>(row)); }

Text ResultTableModel::extension(int row) const {
  return rows_.extension(static_cast<size_t>(row), uiText(texts::FolderLabel));
}

Text ResultTableModel::database(int row) const { return rows_.titleOf(record(row)); }

Text ResultTableModel::fullPath(int row) const { return rows_.fullPath(static_cast<size_t>(row)); }

ResultRow ResultTableModel::row(int row) const {
  return rows_.row(static_cast<size_t>(row), uiText(texts::FolderLabel));
}

int64_t ResultTableModel::size(int row) const { return record(row).size; }

DateTime ResultTableModel::date(int row) const { return record(row).date; }

bool ResultTableModel::isFolder(int row) const { return record(row).isFolder; }

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const int row = index.row();
  const Record& r = record(row);
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case ColNumber: return row + 1;
        // Kept bytes of a name (a line feed, bytes that are not UTF-8) show
        // as pictures; the operations use the bytes themselves.
        case ColName: return shownText(rows_.nameOf(r));
        case ColFolder: return rows_.folderOf(r) ? shownText(*rows_.folderOf(r)) : QString();
        case ColExtension: return shownText(extension(row));
        case ColSize: return qs(countText(static_cast<double>(r.size)));
        case ColDate: return dateTimeDisplay(r.date);
        case ColDatabase: return qs(rows_.titleOf(r));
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
      if (r.note >= 0)
        return notes_[static_cast<size_t>(r.note)].colour;
      if (row % 2 == 0)
        return kEvenRowBackground;
      return {};
    case Qt::ForegroundRole: {
      if (!coloredLines_ || r.isFolder)
        return {};
      const std::optional<uint32_t> rgb = extensionColour(extensionOf(rows_.nameOf(r)));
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
    case ColNote: return noteCaption_;
    default: return QString();
  }
}

void ResultTableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

template <class Owned>
void ResultTableModel::releaseOffThread(Owned owned) {
  // The last releaser may still be freeing the search before (a small
  // search after a large one is exactly when the spare goes unused): the
  // new one waits for it, not the event loop.
  auto next = std::make_unique<BackgroundThread>();
  next->start([previous = std::move(releaser_), owned = std::move(owned)](std::stop_token) mutable {
    previous.reset();
    owned = {};
  });
  releaser_ = std::move(next);
}

void ResultTableModel::clear() {
  dropPending();
  dropSort();
  beginResetModel();
  // A million rows take tens of milliseconds to free: that is done on a
  // thread of its own, while the next search starts.
  releaseOffThread(rows_.clear());
  resetIcons();
  const bool hadNotes = hasNotes();
  notes_.clear();
  noteCaption_.clear();
  endResetModel();
  if (hadNotes)
    emit notesChanged();
}

void ResultTableModel::appendBatch(SearchBatch& batch) {
  const uint32_t segIndex = rows_.addBatch(batch);
  const ResultRows::Segment* lines = &rows_.segment(segIndex);
  if (lines->batchLines.empty()) {
    // Nothing to insert, but the count is shown all the same ("Found: 0"),
    // or by the batch still being read before this one.
    if (pending_.empty())
      emit batchAppended();
    return;
  }
  // The worker goes on at once; the rows appear, all in one insertion, when
  // the helper has read them, in the order the batches came.
  auto pending = std::make_unique<PendingBatch>();
  PendingBatch* p = pending.get();
  const size_t rows = lines->batchLines.size();
  if (pending_.empty())
    p->records = rows_.takeSpareFor(rows);
  releaseSpare();
  const EntryDateLayout layout = batch.DateLayout;
  // A small batch is read here and now: a thread of its own and a trip
  // through the event loop cost more than its rows.
  if (pending_.empty() && rows < kDecodeOnThreadFrom) {
    ResultRows::decodeBatch(*lines, layout, segIndex, p->records);
    pending_.push_back(std::move(pending));
    applyPending();
    return;
  }
  // The segment is held by the rows until the next search, which first
  // waits for this job (dropPending).
  startFor(p->job, this, [p, lines, layout, segIndex](std::stop_token) {
    ResultRows::decodeBatch(*lines, layout, segIndex, p->records);
  }, [this] { applyPending(); });
  pending_.push_back(std::move(pending));
}

void ResultTableModel::applyPending() {
  while (!pending_.empty() && !pending_.front()->job.running()) {
    std::unique_ptr<PendingBatch> p = std::move(pending_.front());
    pending_.pop_front();
    p->job.join();
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(p->records.size()) - 1);
    rows_.appendDecoded(std::move(p->records));
    endInsertRows();
    emit batchAppended();
  }
}

void ResultTableModel::finishPending() {
  for (auto& p : pending_)
    p->job.join();
  applyPending();
}

void ResultTableModel::dropPending() {
  for (auto& p : pending_)
    p->job.join();
  pending_.clear();
}

void ResultTableModel::releaseSpare() {
  std::vector<Record> spare = rows_.takeSpare();
  if (spare.capacity() == 0)
    return;
  // Tens of megabytes for a million rows: freed off the event loop.
  releaseOffThread(std::move(spare));
}

void ResultTableModel::appendRow(const SearchRowDelivery& delivery) {
  // Rows keep the order they were delivered in.
  finishPending();
  releaseSpare();
  const Record r = rows_.singleRecord(delivery);
  const int at = static_cast<int>(std::clamp<int64_t>(delivery.Row, 0, rowCount()));
  beginInsertRows({}, at, at);
  rows_.insert(static_cast<size_t>(at), r);
  endInsertRows();
  // Rows below moved down one place, so their resolved icons are stale.
  if (at + 1 < rowCount())
    resetIcons();
}

void ResultTableModel::appendRows(const std::vector<SearchRowDelivery>& rows) {
  finishPending();
  releaseSpare();
  // Rows that follow the last one, as a file pass delivers them, go in as
  // one insertion; any other goes to its own place.
  size_t i = 0;
  while (i < rows.size()) {
    size_t end = i;
    while (end < rows.size() && rows[end].Row == rowCount() + static_cast<int64_t>(end - i))
      ++end;
    if (end == i) {
      appendRow(rows[i++]);
      continue;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(end - i) - 1);
    for (; i < end; ++i)
      rows_.insert(rows_.size(), rows_.singleRecord(rows[i]));
    endInsertRows();
  }
}

void ResultTableModel::sort(int column, Qt::SortOrder order) {
  static const std::map<int, ResultSortKey> keys = {
      {ColName, ResultSortKey::Name}, {ColFolder, ResultSortKey::Folder}, {ColExtension, ResultSortKey::Extension},
      {ColSize, ResultSortKey::Size}, {ColDate, ResultSortKey::Date},     {ColDatabase, ResultSortKey::Database}};
  if (column < ColName || column > ColDatabase)
    return;
  if (rows_.size() < 2) {
    dropSort();
    return;
  }
  const auto input = [&] {
    return rows_.sortInput(keys.at(column), order == Qt::DescendingOrder, uiText(texts::FolderLabel));
  };
  if (rows_.size() < sortOnThreadFrom_) {
    dropSort();
    const std::atomic<bool> never{false};
    applyOrder(resultSortOrder(input(), never));
    return;
  }
  const bool wasBusy = sortJob_ != nullptr;
  if (sortJob_) {
    sortJob_->job.requestStop();
    droppedSorts_.push_back(std::move(sortJob_));
  }
  sortJob_ = std::make_unique<SortJob>();
  SortJob* job = sortJob_.get();
  job->column = column;
  job->input = input();
  startFor(job->job, this, [job](std::stop_token stop) {
    std::atomic<bool> cancel{false};
    const std::stop_callback onStop(stop, [&cancel] { cancel = true; });
    job->order = resultSortOrder(job->input, cancel);
  }, [this, job] { sortDone(job); });
  if (!wasBusy)
    emit sortBusy(true);
}

void ResultTableModel::sortDone(SortJob* job) {
  job->job.join();
  if (job != sortJob_.get()) {
    std::erase_if(droppedSorts_, [job](const std::unique_ptr<SortJob>& j) { return j.get() == job; });
    return;
  }
  std::unique_ptr<SortJob> done = std::move(sortJob_);
  if (done->input.version != rows_.version()) {
    // Rows came in while it ran: the same sort again, over all of them.
    sort(done->column, done->input.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    return;
  }
  emit sortBusy(false);
  applyOrder(done->order);
}

void ResultTableModel::dropSort() {
  if (!sortJob_)
    return;
  sortJob_->job.requestStop();
  droppedSorts_.push_back(std::move(sortJob_));
  emit sortBusy(false);
}

void ResultTableModel::applyOrder(const std::vector<uint32_t>& order) {
  if (order.size() != rows_.size())
    return;
  showOrder(order);
}

void ResultTableModel::showOrder(const std::vector<uint32_t>& order) {
  beginResetModel();
  rows_.reorder(order);
  // The icon list is keyed by row number, which just changed.
  resetIcons();
  endResetModel();
  emit rowsReordered(order);
}

void ResultTableModel::setNotes(const QString& caption, std::vector<RowNote> notes,
                                const std::vector<int32_t>& noteOfRow) {
  finishPending();
  noteCaption_ = caption;
  notes_ = std::move(notes);
  rows_.setNotes(noteOfRow);
  emit headerDataChanged(Qt::Horizontal, ColNote, ColNote);
  if (!rows_.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  emit notesChanged();
}

int32_t ResultTableModel::noteOf(int row) const { return record(row).note; }

void ResultTableModel::groupByNote() {
  // The grouped order stands until the next sort asked for.
  dropSort();
  showOrder(rows_.notedOrder());
}

void ResultTableModel::resetIcons() const {
  iconResults_.clear();
  resolvedRows_.clear();
}

void ResultTableModel::refreshIcons() {
  resetIcons();
  iconByExtension_.clear();
  if (!rows_.empty())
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
  static const QFileIconProvider provider;
  if (r.isFolder)
    return provider.icon(QFileIconProvider::Folder);
  const TextView name = rows_.nameOf(r);
  if (originalIcons_) {
    const std::optional<TextView> dir = rows_.folderOf(r);
    return fileIcon(fsPath(dir ? Text(*dir) + Text(name) : Text(name)), true);
  }
  // By extension alone: the file itself is never opened or even looked up.
  const QString ext = qs(extensionOf(name));
  auto it = iconByExtension_.constFind(ext);
  if (it != iconByExtension_.constEnd())
    return it.value();
  static const QMimeDatabase mimes;
  const QIcon icon = typeIcon(mimes.mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension));
  iconByExtension_.insert(ext, icon);
  return icon;
}

QIcon ResultTableModel::rowIcon(int row) const {
  if (iconResults_.size() > kIconCacheLimit)
    resetIcons();
  const auto found = resolvedRows_.constFind(row);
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
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace mrv
