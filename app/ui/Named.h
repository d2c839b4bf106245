#pragma once
// Widgets carry the object names the tests and the settings find them by.
#include <QString>

namespace mrv {

template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace mrv
