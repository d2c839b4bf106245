#pragma once
// org.gnome.Shell.SearchProvider2: what GNOME Shell's overview asks while
// the user types into its search box.
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace mrv {

class DesktopResults;

class ShellSearchProvider : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
  explicit ShellSearchProvider(DesktopResults& results, QObject* parent = nullptr);
  static void registerTypes();

public slots:
  QStringList GetInitialResultSet(const QStringList& terms);
  // Narrows the previous answer; searches nothing again.
  QStringList GetSubsearchResultSet(const QStringList& previous_results, const QStringList& terms);
  QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
  void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
  void LaunchSearch(const QStringList& terms, uint timestamp);

private:
  DesktopResults& results_;
};

}  // namespace mrv
