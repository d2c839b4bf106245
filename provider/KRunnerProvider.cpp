/*
 * Answers KRunner's D-Bus runner calls by passing them to the shared DesktopResults and packing
 * what it keeps into the structures D-Bus carries. Match splits the query into terms, searches,
 * and builds one match per identifier that find still knows. Run hands an identifier back to
 * DesktopResults to open the file or its folder. registerTypes makes the match and action types
 * known to Qt's D-Bus marshalling, so the slots can return them.
 */
#include "KRunnerProvider.h"

#include <QDBusMetaType>
#include <QRegularExpression>

#include "DesktopResults.h"

namespace mrv {

namespace {
const QString kOpenFolder = QStringLiteral("openFolder");
// KRunner's match types: a whole-name hit is what the user asked for.
constexpr int kExactMatch = 100, kPossibleMatch = 30;
}  // namespace

QDBusArgument& operator<<(QDBusArgument& out, const RemoteMatch& m) {
  out.beginStructure();
  // The fields go in the order of the a(sssida{sv}) signature; operator>> reads them back in the
  // same order.
  out << m.id << m.text << m.iconName << m.type << m.relevance << m.properties;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteMatch& m) {
  in.beginStructure();
  in >> m.id >> m.text >> m.iconName >> m.type >> m.relevance >> m.properties;
  in.endStructure();
  return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const RemoteAction& a) {
  out.beginStructure();
  out << a.id << a.text << a.iconName;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, RemoteAction& a) {
  in.beginStructure();
  in >> a.id >> a.text >> a.iconName;
  in.endStructure();
  return in;
}

KRunnerProvider::KRunnerProvider(DesktopResults& results, QObject* parent) : QObject(parent), results_(results) {}

void KRunnerProvider::registerTypes() {
  qDBusRegisterMetaType<RemoteMatch>();
  qDBusRegisterMetaType<RemoteMatches>();
  qDBusRegisterMetaType<RemoteAction>();
  qDBusRegisterMetaType<RemoteActions>();
}

RemoteActions KRunnerProvider::Actions() {
  return {RemoteAction{kOpenFolder, QStringLiteral("Open Containing Folder"), QStringLiteral("document-open-folder")}};
}

RemoteMatches KRunnerProvider::Match(const QString& query) {
  // Runs of whitespace split the query and empty pieces are dropped, so "  tax   2023 " gives
  // ["tax", "2023"], and a blank query gives no terms.
  const QStringList terms = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  const QStringList ids = results_.search(terms);
  RemoteMatches matches;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    // An identifier that find no longer knows is skipped, so the list can be shorter than ids.
    const DesktopResults::Shown* s = results_.find(ids[i]);
    if (!s)
      continue;
    RemoteMatch m;
    m.id = ids[i];
    m.text = QString::fromUtf16(s->hit.Name.data(), static_cast<qsizetype>(s->hit.Name.size()));
    m.iconName = DesktopResults::iconName(s->hit);
    // Rank 0 marks the hit as an exact match, any other rank as a possible one; relevance falls by
    // 0.01 per place, so the third id gets 0.98.
    m.type = s->hit.Rank == 0 ? kExactMatch : kPossibleMatch;
    // KRunner sorts by relevance: falling with the place keeps our order.
    m.relevance = 1.0 - 0.01 * static_cast<double>(i);
    m.properties[QStringLiteral("subtext")] = DesktopResults::description(*s);
    matches << m;
  }
  return matches;
}

void KRunnerProvider::Run(const QString& matchId, const QString& actionId) {
  // Any other action id, an empty one included, activates the result, with no terms passed on.
  if (actionId == kOpenFolder)
    results_.openFolder(matchId);
  else
    results_.activate(matchId, {});
}

}  // namespace mrv
