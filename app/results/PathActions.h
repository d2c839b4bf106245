#pragma once
// What the result list and the preview's thumbnails both do with the files
// of their selected items.
#include <QStringList>

#include "results/FilePaths.h"

namespace mrv {

// The paths, one a line, as clipboard text; nothing for none.
void copyPathsToClipboard(const FsPaths& paths);
// Moves the files and folders to the desktop's trash; what could not be
// moved, each "path: reason".
QStringList moveToTrash(const FsPaths& paths);

}  // namespace mrv
