#include "CatalogueIndex.h"

#include <cstdio>

#include "Command.h"
#include "DatabaseArg.h"
#include "indexing/WalkTarget.h"

namespace mrv::cli {

int openDatabase(const AppPaths& paths, const Catalogue& catalogue, const std::string& arg, OpenedDatabase& out,
                 bool previousGeneration) {
    std::string error;
    const int row = findDatabaseArg(catalogue, arg, error);
    if (row < 0) return usageError(error);
    out.entry = catalogue.at(row);
    const Status s = previousGeneration ? IndexContents::openPrevious(paths, out.entry.RealName, out.index)
                                        : IndexContents::openCurrent(paths, out.entry.RealName, out.index);
    if (!s) return fileError("database \"" + toUtf8(out.entry.NameDatabase) + "\": " + s.message());
    out.roots.clear();
    for (const WalkTarget& t : parseWalkLocation(out.entry.Include)) out.roots.push_back(t.folder);
    return -1;
}

void printPath(TextView path, char end) {
    std::string bytes = toFsName(path);
    bytes.push_back(end);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace mrv::cli
