/*
 * Turns loose entries into index lines the grid can read. Each new folder path gets a number text
 * and an entry in the folder table, and each entry becomes one line in lines_ that refers to that
 * number. appendTo() hands all lines and the folder table to the model as one batch.
 */
#include "analysis/EntryRows.h"

#include "indexing/IndexEntry.h"
#include "results/ResultTableModel.h"
#include "search/SearchSink.h"

namespace mrv {

void EntryRows::add(TextView folder, TextView name, bool isFolder, int64_t size, DateTime date) {
  auto [it, added] = numberOf_.try_emplace(Text(folder));
  if (added) {
    // Numbers follow first appearance: the first folder gets 0, the next 1, since the map already
    // holds the new path.
    it->second = folderNumberText(static_cast<int64_t>(numberOf_.size() - 1));
    folders_.add(it->second, folder);
  }
  line_.clear();
  appendIndexLine(line_, it->second, name, isFolder, size, wallClockSeconds(date));
  lines_.add(line_);
}

void EntryRows::addPath(TextView path, bool isFolder, int64_t size, DateTime date) {
  const size_t slash = path.rfind(u'/');
  // A path with no "/" gets the empty folder.
  if (slash == TextView::npos)
    add(u"", path, isFolder, size, date);
  else
    add(path.substr(0, slash + 1), path.substr(slash + 1), isFolder, size, date);
}

void EntryRows::appendTo(ResultTableModel& model, const Text& title) {
  const Text realName;
  const auto total = static_cast<int64_t>(lines_.size());
  SearchBatch batch{.Title = title,
                    .RealName = realName,
                    .Matches = lines_,
                    .Folders = folders_,
                    .DateLayout = EntryDateLayout::WallClockSeconds,
                    .FoundTotal = total,
                    .FoundText = {}};
  model.appendBatch(batch);
  model.finishPending();
}

}  // namespace mrv
