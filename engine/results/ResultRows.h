#pragma once
// The rows of the result list, built for millions of rows. A batch keeps the
// worker's match list as it came (the index lines themselves) and a copy of
// the database's folder table; each row is then a small record of where its
// line is plus the fields the list sorts and sums by (size, date, kind).
// Name, folder and extension are read from the line when asked for, so no
// row holds its own strings.
//
// One thread changes the rows; a batch's lines are read meanwhile by a
// decode on another (decodeBatch), and a sort reads the rows sortInput
// shares with it: the table is copied only when it changes while shared
// (rows that come in during a sort), never to start one.
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "results/ResultRow.h"
#include "search/MatchList.h"

namespace mrv {

struct SearchBatch;
struct SearchRowDelivery;

// The lines of one database as delivered: a batch's match list, or the
// single rows of a file pass with the folder path each one had. A batch's
// lines never change once here; single lines are only added to, and a deque
// keeps the ones already there where they are.
struct ResultSegment {
  Text title;
  bool single = false;
  MatchList batchLines;
  FolderTable folders;
  std::deque<Text> singleLines;
  std::deque<Text> singleFolders;
};

inline constexpr uint32_t kNoResultFolder = UINT32_MAX;

struct ResultRecord {
  // The kind shares the segment's word: 32 bytes a row instead of 40, which
  // at ten million rows is 80 MB.
  uint32_t segment : 31 = 0;
  bool isFolder : 1 = false;
  uint32_t line = 0;
  uint32_t folder = kNoResultFolder;  // row of the segment's folder table, or of singleFolders
  int32_t note = -1;                  // in the host's notes
  int64_t size = 0;
  DateTime date = 0;
};
static_assert(sizeof(ResultRecord) == 32);

// What a sort reads, taken from the rows when it was asked for: the rows
// as they were, the segments kept alive, and views of the single lines
// (which the sorting thread must not look up in a deque that grows).
enum class ResultSortKey { Name, Folder, Extension, Size, Date, Database };

struct ResultSortInput {
  ResultSortKey key = ResultSortKey::Name;
  bool descending = false;
  uint64_t version = 0;
  // The row table of the moment, shared: it never changes while a sort
  // holds it (the rows copy it first).
  std::shared_ptr<const std::vector<ResultRecord>> records;
  std::vector<std::shared_ptr<const ResultSegment>> segments;
  std::vector<std::vector<TextView>> singleLines;    // by segment; empty for a batch
  std::vector<std::vector<TextView>> singleFolders;  // likewise
  Text folderLabel;
};

class ResultRows {
public:
  using Segment = ResultSegment;
  using Record = ResultRecord;
  // What a new search leaves behind: the segments, the table of the search
  // before the last one, and this one's when a sort still reads it (it is
  // no spare then). Freeing them is the caller's (off the thread that
  // waits for input, for a million rows).
  struct Released {
    std::vector<std::shared_ptr<Segment>> segments;
    std::vector<Record> spare;
    std::shared_ptr<const std::vector<Record>> shared;
  };

  size_t size() const { return records_->size(); }
  bool empty() const { return records_->empty(); }
  const Record& record(size_t row) const { return (*records_)[row]; }
  // Counts every change of the rows, so a sort knows whether it is still
  // the order of the rows there are.
  uint64_t version() const { return version_; }

  // Fields of a row.
  TextView lineOf(const Record& r) const;
  TextView nameOf(const Record& r) const;
  std::optional<TextView> folderOf(const Record& r) const;
  const Text& titleOf(const Record& r) const { return segments_[r.segment]->title; }
  Text name(size_t row) const { return Text(nameOf(record(row))); }
  Text folder(size_t row) const;  // ends with "/", empty when the number was not in the table
  // `folderLabel` for folder rows.
  Text extension(size_t row, TextView folderLabel) const;
  Text fullPath(size_t row) const { return folder(row) + name(row); }
  ResultRow row(size_t row, TextView folderLabel) const;

  // Every row goes; the row table is kept as the spare (below).
  Released clear();

  // A batch's segment, its match list moved out of the batch; its rows are
  // added later (appendDecoded), once decodeBatch read them.
  uint32_t addBatch(SearchBatch& batch);
  const Segment& segment(uint32_t index) const { return *segments_[index]; }
  // The numbers of a batch's rows, read from its lines. Reads nothing but
  // the segment, so it may run on any thread.
  static void decodeBatch(const Segment& segment, EntryDateLayout layout, uint32_t segIndex,
                          std::vector<Record>& out);
  // Rows of a decoded batch after the last row.
  void appendDecoded(std::vector<Record>&& records);

  // The single form: one accepted file, its segment grown by its line.
  Record singleRecord(const SearchRowDelivery& delivery);
  void insert(size_t at, const Record& r);

  // The row table of the search before, kept with its rows: its memory is
  // written already, so the next search's million rows cost neither ten
  // thousand page faults nor a pass that fills them with defaults (reading
  // a batch sets every field of every row). The first batch of a search
  // takes it when it needs most of it; a table far too large is given back.
  std::vector<Record> takeSpareFor(size_t rows);
  // The spare table, when no search took it; the caller frees it.
  std::vector<Record> takeSpare() { return std::exchange(spareRecords_, {}); }

  ResultSortInput sortInput(ResultSortKey key, bool descending, Text folderLabel) const;
  // Row i becomes the row that stood at order[i]; rows not named go.
  void reorder(const std::vector<uint32_t>& order);
  // The rows given (the same rows, in another order, as a sort made them
  // from sortInput's table) take the place of these, which are returned
  // for the caller to free.
  std::shared_ptr<const std::vector<Record>> replaceRecords(std::vector<Record>&& records);
  // `noteOfRow`: a note per row, -1 for none (rows beyond it get none).
  void setNotes(const std::vector<int32_t>& noteOfRow);
  // The rows that have a note, grouped by note; rows of one note keep their
  // order.
  std::vector<uint32_t> notedOrder() const;

private:
  // The table to change: a copy of its own first while a sort shares it.
  std::vector<Record>& ownRecords();

  std::vector<std::shared_ptr<Segment>> segments_;
  std::shared_ptr<std::vector<Record>> records_ = std::make_shared<std::vector<Record>>();
  std::vector<Record> spareRecords_;
  uint64_t version_ = 0;
};

}  // namespace mrv
