#pragma once
// Rows for the result grid made from index entries that no search found (a
// folder browsed, the changes since the last index, a block of the disk
// overview): written back as index lines with a folder table of their own,
// so the grid shows, sorts, opens and drags them as it does a search's rows.
#include <unordered_map>

#include "core/DateTime.h"
#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "search/MatchList.h"

namespace mrv {

class ResultTableModel;

class EntryRows {
public:
  // `folder`: its path, ending with "/".
  void add(TextView folder, TextView name, bool isFolder, int64_t size, DateTime date);
  // A path as the changes give it: folder and name split at the last "/".
  void addPath(TextView path, bool isFolder, int64_t size, DateTime date);
  size_t size() const { return lines_.size(); }

  // Puts the rows into the grid, in the order they were added, under the
  // database title `title`; they are there when this returns.
  void appendTo(ResultTableModel& model, const Text& title);

private:
  MatchList lines_;
  FolderTable folders_;
  std::unordered_map<Text, Text> numberOf_;  // folder path -> its number text
  Text line_;
};

}  // namespace mrv
