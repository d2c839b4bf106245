#pragma once
// One database's index as the views of the Index tab's rows menu read it:
// on a helper thread, from the index files alone (the disk may be on the
// shelf).
#include <memory>
#include <vector>

#include "analysis/IndexContents.h"
#include "core/Status.h"

namespace mrv {

class Catalogue;

struct OpenedIndex {
  Text realName;
  Text title;               // NameDatabase, as the result grid shows it
  std::vector<Text> roots;  // the included folders, each ending with "/"
  Text include;             // the database's Include text, as typed
  IndexContents index;
  Status status = Status::success();
};

// The database's title and folders from the catalogue (main thread); its
// index is read later by readIndex.
std::shared_ptr<OpenedIndex> describeDatabase(const Catalogue& catalogue, const Text& realName);
// Reads the current index, or the one of the run before the last (helper
// thread).
void readIndex(const AppPaths& paths, OpenedIndex& out, bool previous = false);
// Paths of a disk mounted at another place since its index, where it is now,
// for views that list and open files (not for comparing two generations,
// which keep the typed folders). Helper thread.
void showWhereTheDiskIs(const AppPaths& paths, OpenedIndex& out);

}  // namespace mrv
