#pragma once

#include <QString>

namespace mrv {

// An item of the preview's thumbnail view.
struct PreviewItem {
  QString path;
  bool folder = false;
};

}  // namespace mrv
