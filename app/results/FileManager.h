#pragma once
// The desktop's file manager showing found files: it opens their folder
// with the files selected (the freedesktop FileManager1 interface on the
// session bus, which the common Linux file managers serve). Where no file
// manager answers - no session bus, none registered, an error - the folder
// opens with the desktop's program for folders instead.
#include <QObject>
#include <functional>

#include "results/FilePaths.h"

namespace mrv {

// Shows the files (all in `folder`) selected in their folder; `openFolder`
// runs when no file manager takes them. Answers arrive later: `context`
// going first drops them.
void showInFileManager(const FsPaths& files, QObject* context, std::function<void()> openFolder);
// Opens the folder itself (its entries shown, not it selected in its
// parent); `openFolder` runs when no file manager takes it.
void showFolderInFileManager(const FsPath& folder, QObject* context, std::function<void()> openFolder);

}  // namespace mrv
