#include <QApplication>
#include <QIcon>

#include "results/viewer/MediaMode.h"
#include "ui/MainForm.h"
#include "ui/NumberSeparators.h"
#include "ui/ShutdownWatch.h"
#include "ui/SingleInstance.h"

int main(int argc, char* argv[]) {
  mrv::MediaMode::chooseBackend();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morvane"));
  // The installed icon (hicolor theme) and the desktop entry's name, so a
  // task bar shows the program's own picture.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("morvane")));
  QGuiApplication::setDesktopFileName(QStringLiteral("morvane"));

  mrv::SingleInstance instance(mrv::SingleInstance::defaultName());
  if (instance.handOver(QApplication::arguments()))
    return 0;
  instance.listen();
  mrv::useLocaleNumberSeparators();

  mrv::TMainForm window(mrv::AppPaths::fromEnvironment());
  // A second start takes the tray icon's way back to the window, and its
  // command line is this one's.
  QObject::connect(&instance, &mrv::SingleInstance::activated, &window, [&window](const QStringList& arguments) {
    window.trayClicked();
    window.takeArguments(arguments);
  });
  mrv::ShutdownWatch shutdown;
  QObject::connect(&shutdown, &mrv::ShutdownWatch::sessionEnding, &window, &mrv::TMainForm::sessionEnding);
  QObject::connect(&shutdown, &mrv::ShutdownWatch::terminated, &window, &mrv::TMainForm::terminate);

  // Also when the window closes while hidden in the tray ("Exit", SIGTERM).
  QObject::connect(&window, &mrv::TMainForm::ended, &app, &QApplication::quit, Qt::QueuedConnection);
  window.startUp();
  window.showAtStart();
  window.takeArguments(QApplication::arguments());
  return app.exec();
}
