#pragma once
// Qt's tab widget repaints all of itself, with its page, whenever a layout
// request reaches it, and layout requests inside a page climb to it: the
// search button's caption turning into "Stop" repainted the whole window
// while the search ran. This filter lets a request through only when what
// the tab widget lays out by has changed: the tab bar's size, or the sizes
// its pages ask for.
class QTabWidget;

namespace mrv {

void relayoutTabsOnlyOnChange(QTabWidget* tabs);

}  // namespace mrv
