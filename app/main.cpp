#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLocale>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "core/Format.h"
#include "results/ResultList.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/MainForm.h"
#include "ui/SingleInstance.h"

namespace {

int signalPipe[2] = {-1, -1};

// SIGTERM only writes a byte; the event loop then closes the window cleanly.
void onTerm(int) {
  const char b = 1;
  [[maybe_unused]] const auto n = ::write(signalPipe[0], &b, 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morvane"));
  // The installed icon and menu entry (share/applications/morvane.desktop).
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("morvane")));
  QGuiApplication::setDesktopFileName(QStringLiteral("morvane"));

  mrv::SingleInstance instance(mrv::SingleInstance::defaultName());
  if (instance.handOver(QApplication::arguments()))
    return 0;
  instance.listen();

  const QLocale locale;
  mrv::setNumberSeparators({.decimal = locale.decimalPoint().at(0).unicode(),
                            .thousands = locale.groupSeparator().isEmpty()
                                             ? u','
                                             : locale.groupSeparator().at(0).unicode()});

  mrv::TMainForm window(mrv::AppPaths::fromEnvironment());
  QObject::connect(&instance, &mrv::SingleInstance::activated, &window, &mrv::TMainForm::bringToFront);

  // A log-off or shutdown may close the window even when it would go to the tray.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager&) { window.runState.ShutdownPending = true; });
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
      char b = 0;
      [[maybe_unused]] const auto n = ::read(signalPipe[1], &b, 1);
      window.runState.ShutdownPending = true;
      window.close();
    });
    std::signal(SIGTERM, onTerm);
  }

  window.startUp();
  // scripts/screenshot.sh picks the tab (or the help or setup window) to
  // show, and a query to run, this way.
  if (qEnvironmentVariable("MORVANE_SCREENSHOT_TAB") == QLatin1String("index"))
    window.TntPageControl1->setCurrentWidget(window.tntTabIndex);
  window.show();
  if (const QString query = qEnvironmentVariable("MORVANE_SCREENSHOT_QUERY"); !query.isEmpty()) {
    window.searchTab->panel()->nxCbbSearch->setCurrentText(query);
    window.searchTab->panel()->BitBttnSearch->click();
  }
  if (qEnvironmentVariable("MORVANE_SCREENSHOT_TAB") == QLatin1String("help"))
    QTimer::singleShot(0, window.TntLabel2, &QToolButton::click);
  if (qEnvironmentVariable("MORVANE_SCREENSHOT_TAB") == QLatin1String("preview")) {
    window.jvntscpspltrSpliterPreview->setCollapsed(false);
    QTimer::singleShot(1500, &window, [&window] { window.searchTab->results()->nxtgrdResult->selectRow(0); });
  }
  if (qEnvironmentVariable("MORVANE_SCREENSHOT_TAB") == QLatin1String("setup"))
    QTimer::singleShot(0, window.TntLabel1, &QToolButton::click);
  return app.exec();
}
