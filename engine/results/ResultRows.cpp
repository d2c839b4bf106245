#include "results/ResultRows.h"

#include <algorithm>
#include <thread>

#include "core/BesideThread.h"
#include "indexing/IndexEntry.h"
#include "search/SearchSink.h"

namespace mrv {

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

std::vector<ResultRows::Record>& ResultRows::ownRecords() {
  // The count only falls behind this thread's back (a sort letting go), so
  // a stale answer costs at most a copy that was not needed.
  if (records_.use_count() > 1)
    records_ = std::make_shared<std::vector<Record>>(*records_);
  return *records_;
}

TextView ResultRows::lineOf(const Record& r) const {
  const Segment& s = *segments_[r.segment];
  return s.single ? TextView(s.singleLines[r.line]) : s.batchLines[r.line];
}

TextView ResultRows::nameOf(const Record& r) const {
  return IndexLineView(lineOf(r)).name();
}

std::optional<TextView> ResultRows::folderOf(const Record& r) const {
  if (r.folder == kNoResultFolder)
    return std::nullopt;
  const Segment& s = *segments_[r.segment];
  return s.single ? TextView(s.singleFolders[r.folder]) : s.folders.pathAt(r.folder);
}

Text ResultRows::folder(size_t row) const {
  const std::optional<TextView> f = folderOf(record(row));
  return f ? Text(*f) : Text();
}

Text ResultRows::extension(size_t row, TextView folderLabel) const {
  const Record& r = record(row);
  if (r.isFolder)
    return Text(folderLabel);
  return extensionOf(nameOf(r));
}

ResultRow ResultRows::row(size_t row, TextView folderLabel) const {
  const Record& rec = record(row);
  ResultRow r;
  r.Name = name(row);
  r.Folder = folder(row);
  r.Extension = extension(row, folderLabel);
  r.Size = rec.size;
  r.Date = rec.date;
  r.Database = titleOf(rec);
  return r;
}

ResultRows::Released ResultRows::clear() {
  ++version_;
  Released released{std::move(segments_), std::move(spareRecords_), {}};
  segments_ = {};
  // A table a sort still reads is not written by the next search.
  if (records_.use_count() == 1)
    spareRecords_ = std::move(*records_);
  else
    released.shared = std::move(records_);
  records_ = std::make_shared<std::vector<Record>>();
  return released;
}

uint32_t ResultRows::addBatch(SearchBatch& batch) {
  auto segment = std::make_shared<Segment>();
  segment->title = batch.Title;
  segment->batchLines = std::move(batch.Matches);
  segment->folders = batch.Folders;
  segments_.push_back(std::move(segment));
  return static_cast<uint32_t>(segments_.size() - 1);
}

// The match list is in sorted order, not in the order its text block was
// filled, so this walks memory at random: for a million lines it is worth a
// thread of its own, and two halves at once.
void ResultRows::decodeBatch(const Segment& segment, EntryDateLayout layout, uint32_t segIndex,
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
      bool isFolder = false;
      decodeLine(segment.batchLines[i], layout, isFolder, r.size, r.date, number);
      r.isFolder = isFolder;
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

void ResultRows::appendDecoded(std::vector<Record>&& records) {
  // The first batch (a search of one database: the only one) is taken
  // whole; copying a million rows cost the event loop some 17 ms.
  if (records_->empty())
    records_ = std::make_shared<std::vector<Record>>(std::move(records));
  else
    ownRecords().insert(records_->end(), records.begin(), records.end());
  ++version_;
}

ResultRows::Record ResultRows::singleRecord(const SearchRowDelivery& delivery) {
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
  bool isFolder = false;
  decodeLine(delivery.Line, delivery.DateLayout, isFolder, r.size, r.date, number);
  r.isFolder = isFolder;
  if (TextView path; delivery.Folders.find(number, path)) {
    r.folder = static_cast<uint32_t>(s.singleFolders.size());
    s.singleFolders.emplace_back(path);
  }
  return r;
}

void ResultRows::insert(size_t at, const Record& r) {
  std::vector<Record>& records = ownRecords();
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(std::min(at, records.size())), r);
  ++version_;
}

std::vector<ResultRows::Record> ResultRows::takeSpareFor(size_t rows) {
  if (records_->empty() && rows >= spareRecords_.capacity() / 2)
    return takeSpare();
  return {};
}

ResultSortInput ResultRows::sortInput(ResultSortKey key, bool descending, Text folderLabel) const {
  ResultSortInput in;
  in.key = key;
  in.descending = descending;
  in.version = version_;
  in.records = records_;  // shared, not copied: ten million rows are 320 MB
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
  in.folderLabel = std::move(folderLabel);
  return in;
}

void ResultRows::reorder(const std::vector<uint32_t>& order) {
  const std::vector<Record>& now = *records_;
  auto moved = std::make_shared<std::vector<Record>>(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    (*moved)[i] = now[order[i]];
  records_ = std::move(moved);
  ++version_;
}

std::shared_ptr<const std::vector<ResultRows::Record>> ResultRows::replaceRecords(std::vector<Record>&& records) {
  std::shared_ptr<const std::vector<Record>> before = std::move(records_);
  records_ = std::make_shared<std::vector<Record>>(std::move(records));
  ++version_;
  return before;
}

void ResultRows::setNotes(const std::vector<int32_t>& noteOfRow) {
  std::vector<Record>& records = ownRecords();
  for (size_t i = 0; i < records.size(); ++i)
    records[i].note = i < noteOfRow.size() ? noteOfRow[i] : -1;
  ++version_;  // a sort's copy of the rows holds the notes as they were
}

std::vector<uint32_t> ResultRows::notedOrder() const {
  std::vector<uint32_t> kept;
  const std::vector<Record>& records = *records_;
  for (uint32_t i = 0; i < records.size(); ++i)
    if (records[i].note >= 0)
      kept.push_back(i);
  std::stable_sort(kept.begin(), kept.end(),
                   [&records](uint32_t a, uint32_t b) { return records[a].note < records[b].note; });
  return kept;
}

}  // namespace mrv
