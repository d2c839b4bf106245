/*
 * Implements GNOME Shell's search provider calls by forwarding them to the shared DesktopResults.
 * The initial search and the subsearch return identifiers. GetResultMetas turns each identifier
 * that is still known into the name, description and icon the shell shows. Activation and
 * LaunchSearch hand off to DesktopResults, and the timestamps are ignored.
 */
#include "ShellSearchProvider.h"

#include <QDBusMetaType>

#include "DesktopResults.h"

namespace mrv {

ShellSearchProvider::ShellSearchProvider(DesktopResults& results, QObject* parent)
    : QObject(parent), results_(results) {}

// GetResultMetas returns aa{sv}, which needs QList<QVariantMap> registered with D-Bus.
void ShellSearchProvider::registerTypes() { qDBusRegisterMetaType<QList<QVariantMap>>(); }

QStringList ShellSearchProvider::GetInitialResultSet(const QStringList& terms) { return results_.search(terms); }

QStringList ShellSearchProvider::GetSubsearchResultSet(const QStringList& previous_results, const QStringList& terms) {
  return results_.narrow(previous_results, terms);
}

QList<QVariantMap> ShellSearchProvider::GetResultMetas(const QStringList& identifiers) {
  QList<QVariantMap> metas;
  for (const QString& id : identifiers) {
    const DesktopResults::Shown* s = results_.find(id);
    if (!s)
      continue;  // forgotten: the shell shows the others
    const QString name = QString::fromUtf16(s->hit.Name.data(), static_cast<qsizetype>(s->hit.Name.size()));
    // A GThemedIcon with the generic icon behind the exact one, for themes
    // that lack the exact one.
    const QString icon = DesktopResults::iconName(s->hit);
    // The gicon value is GIcon's serialized form, so an iconName of "image-x-generic" yields ".
    // GThemedIcon image-x-generic text-x-generic".
    metas << QVariantMap{{QStringLiteral("id"), id},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("description"), DesktopResults::description(*s)},
                         {QStringLiteral("gicon"), QStringLiteral(". GThemedIcon %1 text-x-generic").arg(icon)}};
  }
  return metas;
}

void ShellSearchProvider::ActivateResult(const QString& identifier, const QStringList& terms, uint) {
  results_.activate(identifier, terms);
}

// Opens the window with the terms and no file to show.
void ShellSearchProvider::LaunchSearch(const QStringList& terms, uint) { results_.launchWindow(terms); }

}  // namespace mrv
