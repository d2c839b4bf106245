#pragma once
// Databases.ini checked before it is written. A writer that appended to a
// catalogue cut off inside an entry would add a database that can never be
// read back; one that trusted a count smaller than the entries would hide
// the entries past it; two entries with one RealName share their index files,
// so deleting or indexing one acts on the other too.
//
// The entries are taken from the lines themselves: 16-line blocks from line
// 4, each with its 15 field lines (the RealName line last) and an empty line.
//  - Repairable: the count of line 2 disagrees with the complete entries,
//    or the file ends inside an entry (fewer than 15 lines, no RealName: not
//    a database that could be read), or the last entry lacks its empty line.
//    The repaired file holds every complete entry, byte for byte as it was,
//    with the right count; nothing that could be read is lost.
//  - Damaged: an entry out of place (its RealName line is not where it must
//    be), a RealName that is not 13 letters a-y, a RealName that several
//    entries share. No writer may change such a file: the message says what
//    is wrong and how to mend it by hand.
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "core/AppPaths.h"
#include "core/Status.h"
#include "core/TextFile.h"

namespace mrv {

struct CatalogueCheck {
    enum State { Sound, Repairable, Damaged } state = Sound;
    std::string problem;  // for Repairable and Damaged: what is wrong (UTF-8)
    Lines repaired;       // for Repairable: the file as it is to be written
};
CatalogueCheck checkCatalogueLines(const Lines& lines, const std::string& fileName);

// Run by every writer of Databases.ini before it changes anything: a sound
// file passes; a repairable one is kept as Databases.ini.bak, written
// repaired, and `catalogue` reloaded from it (`note` says what was mended);
// a damaged one refuses with the message. A missing file passes.
Status prepareCatalogueForWriting(const AppPaths& paths, Catalogue& catalogue, std::string* note = nullptr);

}  // namespace mrv
