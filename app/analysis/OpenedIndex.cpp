/*
 * Fills an OpenedIndex in steps: describeDatabase() from the catalogue, readIndex() from the index
 * files, then showWhereTheDiskIs() to move its paths and roots to where the disk is now.
 */
#include "analysis/OpenedIndex.h"

#include "catalogue/Catalogue.h"
#include "indexing/DiskPlace.h"
#include "indexing/WalkTarget.h"

namespace mrv {

std::shared_ptr<OpenedIndex> describeDatabase(const Catalogue& catalogue, const Text& realName) {
  auto out = std::make_shared<OpenedIndex>();
  out->realName = realName;
  // A database the catalogue lacks keeps its RealName as title and has no roots.
  out->title = realName;
  if (const DatabaseEntry* e = catalogue.entry(realName)) {
    out->title = e->NameDatabase;
    out->include = e->Include;
    for (const WalkTarget& t : parseWalkLocation(e->Include))
      out->roots.push_back(t.folder);
  }
  return out;
}

void readIndex(const AppPaths& paths, OpenedIndex& out, bool previous) {
  out.status = previous ? IndexContents::openPrevious(paths, out.realName, out.index)
                        : IndexContents::openCurrent(paths, out.realName, out.index);
}

}  // namespace mrv

namespace mrv {

void showWhereTheDiskIs(const AppPaths& paths, OpenedIndex& out) {
  // Only after a good read, so a failed read is left as it was.
  if (!out.status)
    return;
  const DiskPlaces places = findDiskPlaces(paths, out.realName);
  if (!places.moved())
    return;
  out.index.showAt(places);
  for (Text& root : out.roots)
    root = places.now(root);
}

}  // namespace mrv
