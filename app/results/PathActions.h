#pragma once
// What the result list and the preview's thumbnails both do with the files
// of their selected items.
#include <QStringList>

namespace mrv {

// The paths, one a line, as clipboard text; nothing for none.
void copyPathsToClipboard(const QStringList& paths);
// Moves the files and folders to the desktop's trash.
void moveToTrash(const QStringList& paths);

}  // namespace mrv
