#include <QCommandLineParser>
#include <QCoreApplication>
#include <malloc.h>
#include <cstdio>

#include "SearchProviderService.h"

int main(int argc, char* argv[]) {
  // A search's match list takes megabytes that the next call needs again:
  // kept in the heap rather than given back and faulted in anew at every
  // keystroke (a tenth of a search's time). The program ends after a minute
  // without a call, which gives it all back.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("morvane-search-provider"));
  QCommandLineParser options;
  options.setApplicationDescription(
      QStringLiteral("Serves Morvane's catalogue to the desktop's search (GNOME Shell, KRunner) on the session bus."));
  options.addHelpOption();
  const QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("end after SECONDS without a call (default 60)"),
                                QStringLiteral("SECONDS"), QStringLiteral("60"));
  options.addOption(idle);
  options.process(app);
  bool ok = false;
  const int seconds = options.value(idle).toInt(&ok);
  if (!ok || seconds <= 0) {
    std::fprintf(stderr, "morvane-search-provider: --idle needs a whole number of seconds above 0, not \"%s\"\n",
                 qPrintable(options.value(idle)));
    return 2;
  }
  return mrv::serveSearchProvider(seconds * 1000);
}
