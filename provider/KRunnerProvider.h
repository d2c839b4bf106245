#pragma once
// org.kde.krunner1: what KRunner (and Plasma's search) asks of a D-Bus
// runner.
#include <QDBusArgument>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace mrv {

// a(sssida{sv}): id, text, icon name, match type, relevance, properties.
struct RemoteMatch {
  QString id, text, iconName;
  int type = 0;
  double relevance = 0;
  QVariantMap properties;
};
using RemoteMatches = QList<RemoteMatch>;
// a(sss): id, text, icon name.
struct RemoteAction {
  QString id, text, iconName;
};
using RemoteActions = QList<RemoteAction>;

QDBusArgument& operator<<(QDBusArgument& out, const RemoteMatch& m);
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteMatch& m);
QDBusArgument& operator<<(QDBusArgument& out, const RemoteAction& a);
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteAction& a);

}  // namespace mrv

Q_DECLARE_METATYPE(mrv::RemoteMatch)
Q_DECLARE_METATYPE(mrv::RemoteAction)

namespace mrv {

class DesktopResults;

class KRunnerProvider : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
public:
  explicit KRunnerProvider(DesktopResults& results, QObject* parent = nullptr);
  static void registerTypes();

public slots:
  RemoteActions Actions();
  RemoteMatches Match(const QString& query);
  void Run(const QString& matchId, const QString& actionId);

private:
  DesktopResults& results_;
};

}  // namespace mrv
