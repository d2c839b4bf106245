#include <QApplication>
#include <QTabWidget>

#include "ui/MainForm.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morvane"));
  mrv::TMainForm window;
  // scripts/screenshot.sh picks the tab to show this way.
  if (qEnvironmentVariable("MORVANE_SCREENSHOT_TAB") == QLatin1String("index"))
    window.TntPageControl1->setCurrentWidget(window.tntTabIndex);
  window.show();
  return app.exec();
}
