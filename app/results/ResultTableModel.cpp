#include "results/ResultTableModel.h"

#include <QColor>
#include <QFileIconProvider>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <cstring>
#include <numeric>

#include "core/BesideThread.h"
#include "core/Format.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "results/ExtensionColour.h"
#include "results/FilePaths.h"
#include "results/ResultRow.h"
#include "results/ResultSort.h"
#include "search/MatchList.h"
#include "search/SearchSink.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// Even rows (0-based) are light grey, so the rows shown as #1, #3, #5 ...
const QColor kEvenRowBackground(0xF8, 0xF8, 0xF8);
}  // namespace

struct ResultTableModel::SortJob {
  ResultSortInput input;
  int column = 0;
  std::vector<uint32_t> order;
  std::atomic<bool> cancel{false};
  std::thread thread;
};

struct ResultTableModel::PendingBatch {
  std::thread helper;
  std::atomic<bool> done{false};
  std::vector<Record> records;
};

namespace {

// The fields of a row that the grid sorts and sums by. A line the index
// builder would never write still becomes a row, read as IndexLineView says:
// a damaged line has no folder and its numbers are 0, a size that is no
// number is 0.
void decodeLine(TextView line, EntryDateLayout layout, bool& isFolder, int64_t& size, DateTime& date,
                TextView& folderNumber) {
  IndexLineFields f;
  isFolder = false;
  size = 0;
  date = 0;
  folderNumber = {};
  if (!IndexLineView(line).fields(f))
    return;
  folderNumber = f.folderNumber;
  isFolder = f.isFolder();
  if (!parseInt64(f.sizeText, size))
    size = 0;
  int64_t field = 0;
  // An older-layout date that is no valid packed date shows as "now".
  if (!parseInt64(f.dateText, field) || !dateTimeOfIndexDate(field, layout, date))
    date = layout == EntryDateLayout::DosDateTime ? nowDateTime() : 0;
}

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

ResultTableModel::~ResultTableModel() {
  dropPending();
  dropSort();
  for (auto& job : droppedSorts_)
    job->thread.join();
  if (releaser_.joinable())
    releaser_.join();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

const ResultTableModel::Record& ResultTableModel::record(int row) const {
  return records_[static_cast<size_t>(row)];
}

TextView ResultTableModel::lineOf(const Record& r) const {
  const Segment& s = *segments_[r.segment];
  return s.single ? TextView(s.singleLines[r.line]) : s.batchLines[r.line];
}

TextView ResultTableModel::nameOf(const Record& r) const {
  return IndexLineView(lineOf(r)).name();
}

std::optional<TextView> ResultTableModel::folderOf(const Record& r) const {
  if (r.folder == kNoResultFolder)
    return std::nullopt;
  const Segment& s = *segments_[r.segment];
  return s.single ? TextView(s.singleFolders[r.folder]) : s.folders.pathAt(r.folder);
}

Text ResultTableModel::name(int row) const { return Text(nameOf(record(row))); }

Text ResultTableModel::folder(int row) const {
  const std::optional<TextView> f = folderOf(record(row));
  return f ? Text(*f) : Text();
}

Text ResultTableModel::extension(int row) const {
  const Record& r = record(row);
  if (r.isFolder)
    return uiText(texts::FolderLabel);
  return extensionOf(nameOf(r));
}

Text ResultTableModel::database(int row) const { return segments_[record(row).segment]->title; }

Text ResultTableModel::fullPath(int row) const { return folder(row) + name(row); }

ResultRow ResultTableModel::row(int row) const {
  ResultRow r;
  r.Name = name(row);
  r.Folder = folder(row);
  r.Extension = extension(row);
  r.Size = size(row);
  r.Date = date(row);
  r.Database = database(row);
  return r;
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
        case ColName: return shownText(nameOf(r));
        case ColFolder: return folderOf(r) ? shownText(*folderOf(r)) : QString();
        case ColExtension: return shownText(extension(row));
        case ColSize: return qs(countText(static_cast<double>(r.size)));
        case ColDate: return dateTimeDisplay(r.date);
        case ColDatabase: return qs(segments_[r.segment]->title);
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
      const std::optional<uint32_t> rgb = extensionColour(extensionOf(nameOf(r)));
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
  releaser_ = std::thread([previous = std::move(releaser_), owned = std::move(owned)]() mutable {
    if (previous.joinable())
      previous.join();
    owned = {};
  });
}

void ResultTableModel::clear() {
  dropPending();
  dropSort();
  beginResetModel();
  ++version_;
  // A million rows take tens of milliseconds to free: that is done on a
  // thread of its own, while the next search starts.
  releaseOffThread(std::make_pair(std::move(segments_), std::move(spareRecords_)));
  spareRecords_ = std::move(records_);
  records_ = {};
  segments_ = {};
  resetIcons();
  const bool hadNotes = hasNotes();
  notes_.clear();
  noteCaption_.clear();
  endResetModel();
  if (hadNotes)
    emit notesChanged();
}

// The numbers of a batch's rows, read from its lines. The match list is in
// sorted order, not in the order its text block was filled, so this walks
// memory at random: for a million lines it is worth a thread of its own.
void ResultTableModel::decodeBatch(const Segment& segment, EntryDateLayout layout, uint32_t segIndex,
                                   std::vector<Record>& out) {
  const size_t count = segment.batchLines.size();
  out.resize(count);
  const FolderTable& folders = segment.folders;
  const auto decodeRange = [&](size_t from, size_t to) {
    // The lines lie in the order they were read, not in this one: each is
    // asked of memory a few lines ahead, so the wait for one overlaps the
    // work on others.
    constexpr size_t kAhead = 16;
    for (size_t i = from; i < to; ++i) {
      if (i + kAhead < to)
        __builtin_prefetch(segment.batchLines[i + kAhead].data());
      // Every field is set: the table may be the last search's, not yet
      // overwritten.
      Record& r = out[i];
      r.segment = segIndex;
      r.line = static_cast<uint32_t>(i);
      r.note = -1;
      TextView number;
      decodeLine(segment.batchLines[i], layout, r.isFolder, r.size, r.date, number);
      const size_t k = folders.indexOf(number);
      r.folder = k == FolderTable::npos ? kNoResultFolder : static_cast<uint32_t>(k);
    }
  };
  // A long list in two halves at once (the folder table answers from
  // several threads).
  if (count < 50000) {
    decodeRange(0, count);
    return;
  }
  std::thread other = startBeside([&] { decodeRange(count / 2, count); });
  decodeRange(0, count / 2);
  other.join();
}

void ResultTableModel::appendBatch(SearchBatch& batch) {
  auto segment = std::make_shared<Segment>();
  segment->title = batch.Title;
  segment->batchLines = std::move(batch.Matches);
  segment->folders = batch.Folders;
  const auto segIndex = static_cast<uint32_t>(segments_.size());
  const Segment* lines = segment.get();
  segments_.push_back(std::move(segment));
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
  // The first batch takes the last search's table when it needs most of it;
  // a table far too large is given back instead.
  const size_t rows = lines->batchLines.size();
  if (pending_.empty() && records_.empty() && rows >= spareRecords_.capacity() / 2)
    p->records = std::move(spareRecords_);
  releaseSpare();
  const EntryDateLayout layout = batch.DateLayout;
  // A small batch is read here and now: a thread of its own and a trip
  // through the event loop cost more than its rows.
  if (pending_.empty() && rows < kDecodeOnThreadFrom) {
    decodeBatch(*lines, layout, segIndex, p->records);
    p->done = true;
    pending_.push_back(std::move(pending));
    applyPending();
    return;
  }
  p->helper = std::thread([this, p, lines, layout, segIndex] {
    decodeBatch(*lines, layout, segIndex, p->records);
    p->done = true;
    QMetaObject::invokeMethod(this, [this] { applyPending(); }, Qt::QueuedConnection);
  });
  pending_.push_back(std::move(pending));
}

void ResultTableModel::applyPending() {
  while (!pending_.empty() && pending_.front()->done) {
    std::unique_ptr<PendingBatch> p = std::move(pending_.front());
    pending_.pop_front();
    if (p->helper.joinable())
      p->helper.join();
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(p->records.size()) - 1);
    // The first batch (a search of one database: the only one) is taken
    // whole; copying a million rows cost the event loop some 17 ms.
    if (records_.empty())
      records_ = std::move(p->records);
    else
      records_.insert(records_.end(), p->records.begin(), p->records.end());
    ++version_;
    endInsertRows();
    emit batchAppended();
  }
}

void ResultTableModel::finishPending() {
  for (auto& p : pending_)
    if (p->helper.joinable())
      p->helper.join();
  applyPending();
}

void ResultTableModel::dropPending() {
  for (auto& p : pending_)
    if (p->helper.joinable())
      p->helper.join();
  pending_.clear();
}

ResultTableModel::Record ResultTableModel::singleRecord(const SearchRowDelivery& delivery) {
  // One segment per database of the file pass: a new title starts one.
  if (segments_.empty() || !segments_.back()->single || segments_.back()->title != delivery.Title) {
    auto segment = std::make_shared<Segment>();
    segment->title = delivery.Title;
    segment->single = true;
    segments_.push_back(std::move(segment));
  }
  Segment& s = *segments_.back();
  Record r;
  r.segment = static_cast<uint32_t>(segments_.size() - 1);
  r.line = static_cast<uint32_t>(s.singleLines.size());
  s.singleLines.emplace_back(delivery.Line);
  TextView number;
  decodeLine(delivery.Line, delivery.DateLayout, r.isFolder, r.size, r.date, number);
  if (TextView path; delivery.Folders.find(number, path)) {
    r.folder = static_cast<uint32_t>(s.singleFolders.size());
    s.singleFolders.emplace_back(path);
  }
  return r;
}

void ResultTableModel::releaseSpare() {
  if (spareRecords_.capacity() == 0)
    return;
  // Tens of megabytes for a million rows: freed off the event loop.
  releaseOffThread(std::move(spareRecords_));
  spareRecords_ = {};
}


void ResultTableModel::appendRow(const SearchRowDelivery& delivery) {
  // Rows keep the order they were delivered in.
  finishPending();
  releaseSpare();
  const Record r = singleRecord(delivery);
  const int at = static_cast<int>(std::clamp<int64_t>(delivery.Row, 0, rowCount()));
  beginInsertRows({}, at, at);
  records_.insert(records_.begin() + at, r);
  ++version_;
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
      records_.push_back(singleRecord(rows[i]));
    ++version_;
    endInsertRows();
  }
}

ResultSortInput ResultTableModel::sortInput(int column, Qt::SortOrder order) const {
  static const std::map<int, ResultSortKey> keys = {
      {ColName, ResultSortKey::Name}, {ColFolder, ResultSortKey::Folder}, {ColExtension, ResultSortKey::Extension},
      {ColSize, ResultSortKey::Size}, {ColDate, ResultSortKey::Date},     {ColDatabase, ResultSortKey::Database}};
  ResultSortInput in;
  in.key = keys.at(column);
  in.descending = order == Qt::DescendingOrder;
  in.version = version_;
  in.records = records_;
  in.segments.assign(segments_.begin(), segments_.end());
  in.singleLines.resize(segments_.size());
  in.singleFolders.resize(segments_.size());
  for (size_t k = 0; k < segments_.size(); ++k) {
    const Segment& s = *segments_[k];
    if (!s.single)
      continue;
    in.singleLines[k].assign(s.singleLines.begin(), s.singleLines.end());
    in.singleFolders[k].assign(s.singleFolders.begin(), s.singleFolders.end());
  }
  in.folderLabel = uiText(texts::FolderLabel);
  return in;
}

void ResultTableModel::sort(int column, Qt::SortOrder order) {
  if (column < ColName || column > ColDatabase)
    return;
  if (records_.size() < 2) {
    dropSort();
    return;
  }
  if (records_.size() < sortOnThreadFrom_) {
    dropSort();
    const std::atomic<bool> never{false};
    applyOrder(resultSortOrder(sortInput(column, order), never));
    return;
  }
  const bool wasBusy = sortJob_ != nullptr;
  if (sortJob_) {
    sortJob_->cancel = true;
    droppedSorts_.push_back(std::move(sortJob_));
  }
  sortJob_ = std::make_unique<SortJob>();
  SortJob* job = sortJob_.get();
  job->column = column;
  job->input = sortInput(column, order);
  job->thread = std::thread([this, job] {
    job->order = resultSortOrder(job->input, job->cancel);
    QMetaObject::invokeMethod(this, [this, job] { sortDone(job); }, Qt::QueuedConnection);
  });
  if (!wasBusy)
    emit sortBusy(true);
}

void ResultTableModel::sortDone(SortJob* job) {
  job->thread.join();
  if (job != sortJob_.get()) {
    std::erase_if(droppedSorts_, [job](const std::unique_ptr<SortJob>& j) { return j.get() == job; });
    return;
  }
  std::unique_ptr<SortJob> done = std::move(sortJob_);
  if (done->input.version != version_) {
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
  sortJob_->cancel = true;
  droppedSorts_.push_back(std::move(sortJob_));
  emit sortBusy(false);
}

void ResultTableModel::applyOrder(const std::vector<uint32_t>& order) {
  const size_t n = records_.size();
  if (order.size() != n)
    return;
  beginResetModel();
  std::vector<Record> sorted(n);
  for (size_t i = 0; i < n; ++i)
    sorted[i] = records_[order[i]];
  records_.swap(sorted);
  ++version_;
  // The icon list is keyed by row number, which the sort just changed.
  resetIcons();
  endResetModel();
  emit rowsReordered(order);
}

void ResultTableModel::setNotes(const QString& caption, std::vector<RowNote> notes,
                                const std::vector<int32_t>& noteOfRow) {
  finishPending();
  noteCaption_ = caption;
  notes_ = std::move(notes);
  for (size_t i = 0; i < records_.size(); ++i)
    records_[i].note = i < noteOfRow.size() ? noteOfRow[i] : -1;
  emit headerDataChanged(Qt::Horizontal, ColNote, ColNote);
  if (!records_.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  emit notesChanged();
}

int32_t ResultTableModel::noteOf(int row) const { return record(row).note; }

void ResultTableModel::groupByNote() {
  // The grouped order stands until the next sort asked for.
  dropSort();
  std::vector<uint32_t> kept;
  for (uint32_t i = 0; i < records_.size(); ++i)
    if (records_[i].note >= 0)
      kept.push_back(i);
  std::stable_sort(kept.begin(), kept.end(),
                   [this](uint32_t a, uint32_t b) { return records_[a].note < records_[b].note; });
  beginResetModel();
  std::vector<Record> grouped(kept.size());
  for (size_t i = 0; i < kept.size(); ++i)
    grouped[i] = records_[kept[i]];
  records_.swap(grouped);
  ++version_;
  resetIcons();
  endResetModel();
  emit rowsReordered(kept);
}

void ResultTableModel::resetIcons() const {
  iconResults_.clear();
  resolvedRows_.clear();
}

void ResultTableModel::refreshIcons() {
  resetIcons();
  iconByExtension_.clear();
  if (!records_.empty())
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
  const TextView name = nameOf(r);
  if (originalIcons_) {
    const std::optional<TextView> dir = folderOf(r);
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
