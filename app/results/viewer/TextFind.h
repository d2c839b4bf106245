#pragma once
// Finding in the viewer's text widgets.
#include <QScrollBar>

#include "results/viewer/ViewerMode.h"

namespace mrv {

template <typename View>
bool findInView(View* view, const QString& text, QTextDocument::FindFlags flags) {
  const bool found = view->find(text, flags);
  // The hit's line shows from its beginning: the view scrolls down to it,
  // never sideways.
  view->horizontalScrollBar()->setValue(0);
  return found;
}

template <typename View>
void toStartOf(View* view) {
  QTextCursor start(view->document());
  view->setTextCursor(start);
  view->horizontalScrollBar()->setValue(0);
}

}  // namespace mrv
