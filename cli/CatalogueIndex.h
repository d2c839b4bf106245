#pragma once
// Shared by the mrv commands that read a database's index as a whole (dupes,
// diff, ls, stats): the database a DB argument names, its index opened, and
// its included folders.
#include <string>
#include <vector>

#include "analysis/IndexContents.h"
#include "catalogue/Catalogue.h"

namespace mrv::cli {

struct OpenedDatabase {
    DatabaseEntry entry;
    IndexContents index;
    std::vector<Text> roots;  // the included folders, each ending with "/"
};

// The current generation is shown where its disk is now (`whereNow`), unless
// it is to be compared with a stored one.
// Returns the exit status to end with on failure (after printing why), or
// -1 when `out` is ready.
int openDatabase(const AppPaths& paths, const Catalogue& catalogue, const std::string& arg, OpenedDatabase& out,
                 bool previousGeneration = false, bool whereNow = true);

// A path as the paths format writes it: the file system's own bytes.
void printPath(TextView path, char end = '\n');

}  // namespace mrv::cli
