#pragma once
// The result model's records, and their sort: case-insensitive in the
// user's language for texts (collation keys), by value for sizes and dates.
// A sort reads only what it was given, so it may run on any thread (the
// model sorts long lists on a thread of their own).
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "search/MatchList.h"

namespace mrv {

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
  uint32_t segment = 0;
  uint32_t line = 0;
  uint32_t folder = kNoResultFolder;  // row of the segment's folder table, or of singleFolders
  bool isFolder = false;
  int32_t note = -1;  // in the model's notes; fits the padding before `size`
  int64_t size = 0;
  DateTime date = 0;
};

// What a sort reads, taken from the model when it was asked for: the rows
// as they were, the segments kept alive, and views of the single lines
// (which the sorting thread must not look up in a deque that grows).
enum class ResultSortKey { Name, Folder, Extension, Size, Date, Database };

struct ResultSortInput {
  ResultSortKey key = ResultSortKey::Name;
  bool descending = false;
  uint64_t version = 0;
  std::vector<ResultRecord> records;
  std::vector<std::shared_ptr<const ResultSegment>> segments;
  std::vector<std::vector<TextView>> singleLines;    // by segment; empty for a batch
  std::vector<std::vector<TextView>> singleFolders;  // likewise
  Text folderLabel;
};

// The order of the rows of `input` sorted as it says: row i of the result
// is the row at order[i]; equal rows keep their order. Empty when `cancel`
// was set before it ended.
std::vector<uint32_t> resultSortOrder(const ResultSortInput& input, const std::atomic<bool>& cancel);

}  // namespace mrv
