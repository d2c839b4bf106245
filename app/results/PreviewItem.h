#pragma once

#include "results/FilePaths.h"

namespace mrv {

// An item of the preview's thumbnail view.
struct PreviewItem {
  FsPath path;
  bool folder = false;
};

}  // namespace mrv
