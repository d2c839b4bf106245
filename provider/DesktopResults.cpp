#include "DesktopResults.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueFile.h"
#include "core/MountTable.h"
#include "indexing/UnpluggedDisk.h"
#include "settings/CheckedDatabases.h"

namespace mrv {

namespace {

// The desktop shows a handful of results per program; GNOME Shell at most
// five, KRunner a list that scrolls. Twenty is more than either needs.
constexpr size_t kMostResults = 20;
// Identifiers live as long as the desktop may still ask about them: the
// results of the last hundred searches or so.
constexpr size_t kKeptResults = 2000;

std::vector<Text> textTerms(const QStringList& terms) {
  std::vector<Text> out;
  for (const QString& t : terms)
    out.emplace_back(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size()));
  return out;
}

QString qText(TextView t) { return QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())); }


// Starts a program that outlives this one, with its arguments as bytes: a
// path goes as the file system's own bytes, which a QString would not keep
// for a name that is not UTF-8. Detached by a double fork, so no child is
// left to reap.
void startProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // Made before the fork: the child of a threaded process may only call
  // what is safe in a signal handler.
  const std::string failed =
      "morvane-search-provider: cannot start " + program + "; is it installed and in PATH?\n";
  const pid_t first = ::fork();
  if (first == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execvp(argv[0], argv.data());
      (void)!::write(2, failed.data(), failed.size());
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (first > 0)
    ::waitpid(first, nullptr, 0);
  else
    std::fprintf(stderr, "morvane-search-provider: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
}

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

DesktopResults::DesktopResults(AppPaths paths, int idleMs, QObject* parent) : QObject(parent), paths_(std::move(paths)) {
  idle_.setSingleShot(true);
  idle_.setInterval(idleMs);
  connect(&idle_, &QTimer::timeout, qApp, &QCoreApplication::quit);
  idle_.start();
}

void DesktopResults::touch() { idle_.start(); }

QString DesktopResults::keep(const DesktopHit& hit, const QStringList& terms) {
  const uint64_t id = nextId_++;
  shown_[id] = Shown{hit, terms, std::nullopt};
  while (shown_.size() > kKeptResults)
    shown_.erase(shown_.begin());
  return QStringLiteral("r%1").arg(id);
}

const DesktopResults::Shown* DesktopResults::find(const QString& id) {
  touch();
  bool ok = false;
  const uint64_t n = id.startsWith(QLatin1Char('r')) ? id.mid(1).toULongLong(&ok) : 0;
  const auto it = ok ? shown_.find(n) : shown_.end();
  return it == shown_.end() ? nullptr : &it->second;
}

void DesktopResults::markUnplugged(std::vector<DesktopHit>& hits,
                                   std::vector<std::optional<std::string>>& unplugged) {
  const MountTable mounts = MountTable::current();
  std::map<Text, std::optional<std::string>> byDatabase;
  for (const DesktopHit& h : hits) {
    auto [it, added] = byDatabase.try_emplace(h.RealName);
    if (added) it->second = unpluggedDiskName(paths_, h.RealName, includes_[h.RealName], mounts);
    unplugged.push_back(it->second);
  }
}

QStringList DesktopResults::search(const QStringList& terms) {
  touch();
  // Read anew each time: the window may have changed the catalogue or the
  // chooser's checks since the last search.
  Catalogue catalogue;
  CatalogueLoadReport report;
  if (const Status s = loadCatalogue(paths_, catalogue, report); !s) {
    std::fprintf(stderr, "morvane-search-provider: %s\n", s.message().c_str());
    return {};
  }
  std::string problem;
  std::vector<SearchDatabase> databases;
  includes_.clear();
  for (const ChooserRow& row : checkedChooserRows(paths_, catalogue, problem)) {
    databases.push_back({row.NameDatabase, row.RealName});
    const int at = catalogue.find(row.RealName);
    if (at >= 0)
      includes_[row.RealName] = catalogue.at(at).Include;
  }
  if (!problem.empty())
    std::fprintf(stderr, "morvane-search-provider: %s\n", problem.c_str());
  DesktopSearchResult found = searchForDesktop(paths_, databases, textTerms(terms), kMostResults, &opened_);
  for (const std::string& e : found.Errors)
    std::fprintf(stderr, "morvane-search-provider: %s\n", e.c_str());
  std::vector<std::optional<std::string>> unplugged;
  markUnplugged(found.Hits, unplugged);
  QStringList ids;
  for (size_t i = 0; i < found.Hits.size(); ++i) {
    ids << keep(found.Hits[i], terms);
    shown_.rbegin()->second.unplugged = unplugged[i];
  }
  return ids;
}

QStringList DesktopResults::narrow(const QStringList& previous, const QStringList& terms) {
  touch();
  std::vector<DesktopHit> hits;
  std::vector<std::optional<std::string>> unplugged;
  for (const QString& id : previous)
    if (const Shown* s = find(id))
      hits.push_back(s->hit);
  // The disk states of the previous answer still hold: narrowing is what
  // the desktop asks at each keystroke, so it reads no file.
  std::map<std::pair<Text, Text>, std::optional<std::string>> known;
  for (const QString& id : previous)
    if (const Shown* s = find(id))
      known[{s->hit.RealName, s->hit.Folder + s->hit.Name}] = s->unplugged;
  QStringList ids;
  for (const DesktopHit& h : narrowDesktopHits(hits, textTerms(terms))) {
    ids << keep(h, terms);
    shown_.rbegin()->second.unplugged = known[{h.RealName, h.Folder + h.Name}];
  }
  return ids;
}

void DesktopResults::launchWindow(const QStringList& terms, const std::string& show) {
  touch();
  // The window beside this program (the build tree, or the same bin folder
  // of an installation), else the one in PATH.
  QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/morvane");
  if (!QFileInfo(program).isExecutable())
    program = QStringLiteral("morvane");
  std::vector<std::string> arguments{"--search", utf8(terms.join(QLatin1Char(' ')))};
  if (!show.empty())
    arguments.insert(arguments.end(), {"--show", show});
  startProgram(QFile::encodeName(program).toStdString(), arguments);
}

void DesktopResults::activate(const QString& id, const QStringList& terms) {
  const Shown* s = find(id);
  if (!s)
    return launchWindow(terms);
  if (s->unplugged)
    return launchWindow(s->terms, s->hit.path());
  startProgram("xdg-open", {s->hit.path()});
}

void DesktopResults::openFolder(const QString& id) {
  const Shown* s = find(id);
  if (!s)
    return;
  if (s->unplugged)
    return launchWindow(s->terms, s->hit.path());
  startProgram("xdg-open", {toFsName(s->hit.Folder)});
}

QString DesktopResults::iconName(const DesktopHit& hit) {
  if (hit.IsFolder)
    return QStringLiteral("folder");
  // By name only: the file may be on a disk that is not there.
  static const QMimeDatabase mimes;
  const QMimeType type = mimes.mimeTypeForFile(qText(hit.Name), QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() ? type.iconName() : QStringLiteral("text-x-generic");
}

QString DesktopResults::description(const Shown& shown) {
  const QString folder = qText(shown.hit.Folder);
  if (!shown.unplugged)
    return folder;
  return QStringLiteral("unplugged: %1 — %2").arg(QString::fromStdString(*shown.unplugged), folder);
}

}  // namespace mrv
