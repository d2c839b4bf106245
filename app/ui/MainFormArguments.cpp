// The window's command line: a search that the desktop's search asks for.
#include <QTabWidget>
#include <cstdio>

#include "search/SearchTab.h"
#include "ui/MainForm.h"
#include "ui/WindowArguments.h"

namespace mrv {

void TMainForm::takeArguments(const QStringList& arguments) {
  const WindowArguments asked = parseWindowArguments(arguments);
  if (!asked.error.isEmpty())
    std::fprintf(stderr, "morvane: %s\n", qPrintable(asked.error));
  if (!asked.search)
    return;
  // A window that started in the tray comes out for a search asked of it.
  if (HiddenInTray)
    showFromTray();
  TntPageControl1->setCurrentWidget(tntTabSearch);
  searchTab->searchFor(*asked.search, asked.show);
}

}  // namespace mrv
