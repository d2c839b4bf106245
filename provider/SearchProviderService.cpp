/*
 * Puts the search provider on the session bus. It checks the bus, registers the D-Bus types, and
 * builds one DesktopResults that the GNOME Shell and KRunner objects both use. It then exports
 * both objects, claims the service name, and runs the event loop. Every failure prints to stderr
 * and returns 1.
 */
#include "SearchProviderService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <cstdio>

#include "DesktopResults.h"
#include "KRunnerProvider.h"
#include "ShellSearchProvider.h"

namespace mrv {

int serveSearchProvider(int idleMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "morvane-search-provider: no session bus: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  // The custom types must be known before the objects are exported, or their slots' replies cannot
  // be marshalled.
  ShellSearchProvider::registerTypes();
  KRunnerProvider::registerTypes();
  // shell and runner keep references to results, so they are declared after it and destroyed
  // before it.
  DesktopResults results(AppPaths::fromEnvironment(), idleMs);
  ShellSearchProvider shell(results);
  KRunnerProvider runner(results);
  // The objects first, then the name: a call that the name brings finds them.
  if (!bus.registerObject(QStringLiteral("/io/github/morvane/SearchProvider"), &shell,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerObject(QStringLiteral("/runner"), &runner, QDBusConnection::ExportAllSlots)) {
    std::fprintf(stderr, "morvane-search-provider: cannot register the objects: %s\n",
                 qPrintable(bus.lastError().message()));
    return 1;
  }
  // Fails when another process owns the name.
  if (!bus.registerService(QStringLiteral("io.github.morvane.SearchProvider"))) {
    std::fprintf(stderr,
                 "morvane-search-provider: the name io.github.morvane.SearchProvider is taken (%s); "
                 "another provider runs already\n",
                 qPrintable(bus.lastError().message()));
    return 1;
  }
  // The locals stay alive until the loop ends.
  return QCoreApplication::exec();
}

}  // namespace mrv
