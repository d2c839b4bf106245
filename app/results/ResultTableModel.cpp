#include "results/ResultTableModel.h"

#include <QColor>
#include <QFileIconProvider>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <numeric>

#include "core/Format.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "results/ExtensionColour.h"
#include "results/FilePaths.h"
#include "results/ResultRow.h"
#include "search/MatchList.h"
#include "search/SearchSink.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
constexpr uint32_t kNoFolder = UINT32_MAX;
// Even rows (0-based) are light grey, so the rows shown as #1, #3, #5 ...
const QColor kEvenRowBackground(0xF8, 0xF8, 0xF8);
}  // namespace

// The lines of one database as delivered: a batch's match list, or the
// single rows of a file pass with the folder path each one had.
struct ResultTableModel::Segment {
  Text title;
  bool single = false;
  MatchList batchLines;
  FolderTable folders;
  std::vector<Text> singleLines;
  std::vector<Text> singleFolders;
};

struct ResultTableModel::Record {
  uint32_t segment = 0;
  uint32_t line = 0;
  uint32_t folder = kNoFolder;  // row of the segment's folder table, or of singleFolders
  bool isFolder = false;
  int32_t note = -1;  // in notes_; fits the padding before `size`
  int64_t size = 0;
  DateTime date = 0;
};

struct ResultTableModel::PendingBatch {
  std::thread helper;
  std::atomic<bool> done{false};
  std::vector<Record> records;
};

namespace {

// The fields of a row that the grid sorts and sums by. A line the index
// builder would never write (a missing field, a size that is no number)
// still becomes a row: its name is the whole line and the numbers are 0.
void decodeLine(TextView line, EntryDateLayout layout, bool& isFolder, int64_t& size, DateTime& date,
                TextView& folderNumber) {
  IndexLineFields f;
  isFolder = false;
  size = 0;
  date = 0;
  folderNumber = {};
  if (!splitIndexLine(line, f))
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

ResultTableModel::~ResultTableModel() { dropPending(); }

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
  const TextView line = lineOf(r);
  IndexLineFields f;
  if (splitIndexLine(line, f))
    return f.name;
  return line;
}

std::optional<TextView> ResultTableModel::folderOf(const Record& r) const {
  if (r.folder == kNoFolder)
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

void ResultTableModel::clear() {
  dropPending();
  beginResetModel();
  records_.clear();
  records_.shrink_to_fit();
  segments_.clear();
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
  for (size_t i = 0; i < count; ++i) {
    Record& r = out[i];
    r.segment = segIndex;
    r.line = static_cast<uint32_t>(i);
    TextView number;
    decodeLine(segment.batchLines[i], layout, r.isFolder, r.size, r.date, number);
    if (const size_t k = folders.indexOf(number); k != FolderTable::npos)
      r.folder = static_cast<uint32_t>(k);
  }
}

void ResultTableModel::appendBatch(SearchBatch& batch) {
  auto segment = std::make_unique<Segment>();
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
  const EntryDateLayout layout = batch.DateLayout;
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
    records_.insert(records_.end(), p->records.begin(), p->records.end());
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

void ResultTableModel::appendRow(const SearchRowDelivery& delivery) {
  // Rows keep the order they were delivered in.
  finishPending();
  // One segment per database of the file pass: a new title starts one.
  if (segments_.empty() || !segments_.back()->single || segments_.back()->title != delivery.Title) {
    auto segment = std::make_unique<Segment>();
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
  const int at = static_cast<int>(std::clamp<int64_t>(delivery.Row, 0, rowCount()));
  beginInsertRows({}, at, at);
  records_.insert(records_.begin() + at, r);
  endInsertRows();
  // Rows below moved down one place, so their resolved icons are stale.
  if (at + 1 < rowCount())
    resetIcons();
}

namespace {

// Collation keys of many texts in one block: one allocation for all of them.
struct KeyBlock {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint64_t, uint32_t>> spans;  // start, length

  size_t add(const LineCollator& collator, TextView text) {
    const uint64_t start = bytes.size();
    collator.appendSortKey(text, bytes);
    spans.emplace_back(start, static_cast<uint32_t>(bytes.size() - start));
    return spans.size() - 1;
  }
  int compare(size_t a, size_t b) const {
    const auto& [sa, la] = spans[a];
    const auto& [sb, lb] = spans[b];
    const int c = std::memcmp(bytes.data() + sa, bytes.data() + sb, std::min(la, lb));
    if (c != 0)
      return c;
    return la < lb ? -1 : (la > lb ? 1 : 0);
  }
};

}  // namespace

void ResultTableModel::sort(int column, Qt::SortOrder order) {
  if (column < ColName || column > ColDatabase || records_.size() < 2)
    return;
  const size_t n = records_.size();
  std::vector<uint32_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0u);
  const bool descending = order == Qt::DescendingOrder;
  const auto sortBy = [&](auto less) {
    if (descending)
      std::stable_sort(perm.begin(), perm.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    else
      std::stable_sort(perm.begin(), perm.end(), less);
  };

  if (column == ColSize) {
    sortBy([this](uint32_t a, uint32_t b) { return records_[a].size < records_[b].size; });
  } else if (column == ColDate) {
    sortBy([this](uint32_t a, uint32_t b) { return records_[a].date < records_[b].date; });
  } else {
    // Case-insensitive in the user's language: collation keys, made once per
    // distinct text where rows share one (a folder, a database title).
    LineCollator collator;
    KeyBlock keys;
    std::vector<uint32_t> keyOf(n);
    if (column == ColDatabase) {
      std::vector<int64_t> bySegment(segments_.size(), -1);
      for (size_t i = 0; i < n; ++i) {
        int64_t& k = bySegment[records_[i].segment];
        if (k < 0)
          k = static_cast<int64_t>(keys.add(collator, segments_[records_[i].segment]->title));
        keyOf[i] = static_cast<uint32_t>(k);
      }
    } else if (column == ColFolder) {
      QHash<quint64, uint32_t> byFolder;
      for (size_t i = 0; i < n; ++i) {
        const Record& r = records_[i];
        const quint64 id = (quint64(r.segment) << 32) | r.folder;
        auto it = byFolder.find(id);
        if (it == byFolder.end()) {
          const std::optional<TextView> path = folderOf(r);
          it = byFolder.insert(id, static_cast<uint32_t>(keys.add(collator, path.value_or(TextView()))));
        }
        keyOf[i] = it.value();
      }
    } else {
      // One key per row: both halves of the list are keyed at once, each
      // with a collator of its own (a collator serves one thread).
      const Text folderLabel = uiText(texts::FolderLabel);
      const auto keyRange = [&](const LineCollator& c, KeyBlock& block, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
          const Record& r = records_[i];
          const TextView name = nameOf(r);
          if (column != ColExtension)
            block.add(c, name);
          else if (r.isFolder)
            block.add(c, folderLabel);
          else
            block.add(c, extensionOf(name));
        }
      };
      const size_t half = n / 2;
      KeyBlock upper;
      std::thread helper([&] {
        LineCollator own;
        keyRange(own, upper, half, n);
      });
      keyRange(collator, keys, 0, half);
      helper.join();
      const uint64_t shift = keys.bytes.size();
      keys.bytes.insert(keys.bytes.end(), upper.bytes.begin(), upper.bytes.end());
      for (auto [start, length] : upper.spans)
        keys.spans.emplace_back(start + shift, length);
      std::iota(keyOf.begin(), keyOf.end(), 0u);
    }
    sortBy([&](uint32_t a, uint32_t b) { return keys.compare(keyOf[a], keyOf[b]) < 0; });
  }

  beginResetModel();
  std::vector<Record> sorted(n);
  for (size_t i = 0; i < n; ++i)
    sorted[i] = records_[perm[i]];
  records_.swap(sorted);
  // The icon list is keyed by row number, which the sort just changed.
  resetIcons();
  endResetModel();
  emit rowsReordered(perm);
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
