#include "analysis/FolderMounts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "analysis/MountTree.h"
#include "catalogue/Catalogue.h"
#include "core/AppPaths.h"
#include "core/MountTable.h"
#include "results/FileManager.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

constexpr int kPollMs = 25;
// A million entries mount in about a second; a busy machine may take a few.
constexpr int kMountWaitMs = 20000;
// `mrv mount` unmounts on SIGTERM at once; this is for one that hangs.
constexpr int kEndWaitMs = 5000;

// The mount `mrv mount` made at `folder`: FUSE with its subtype, its source
// named "mrv:<title>".
bool isOurMount(const MountEntry& e) { return e.type == "fuse.mrv" && e.source.rfind("mrv:", 0) == 0; }

bool mountedAt(const QString& folder) {
  const MountTable table = MountTable::current();
  const MountEntry* e = table.mountAt(QFile::encodeName(folder).toStdString());
  return e && isOurMount(*e);
}

// Lazily, so a file manager still in the folder does not keep it.
void unmount(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::geteuid() == 0 && ::umount2(path.constData(), MNT_DETACH) == 0)
    return;
  QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), folder});
}

}  // namespace

FolderMounts::FolderMounts(const AppPaths& paths, const Catalogue& catalogue, QWidget* window)
    : QObject(window), paths_(paths), catalogue_(catalogue), window_(window) {}

FolderMounts::~FolderMounts() { unmountAll(); }

QString FolderMounts::mountRoot() {
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)) + QStringLiteral("/morvane/");
}

QString FolderMounts::folderName(const QString& realName) const {
  const DatabaseEntry* entry = catalogue_.entry(fromQs(realName));
  int same = 0;
  for (const DatabaseEntry& e : catalogue_.rows())
    same += e.NameDatabase == entry->NameDatabase;
  return qs(mountFolderName(entry->NameDatabase, entry->RealName, same > 1));
}

QString FolderMounts::mountedFolder(const QString& realName) const {
  const auto it = mounts_.find(realName);
  return it != mounts_.end() && it->second.ready ? it->second.folder : QString();
}

void FolderMounts::open(const QString& realName) {
  if (!catalogue_.entry(fromQs(realName)))
    return;
  if (const auto it = mounts_.find(realName); it != mounts_.end()) {
    // A mount still coming shows when it is there.
    if (it->second.ready)
      show(it->second.folder);
    return;
  }
  QDir().mkpath(mountRoot());
  // The mount table names the folder by its real path.
  const QString root = QFileInfo(mountRoot()).canonicalFilePath();
  Mount& m = mounts_[realName];
  m.folder = root + u'/' + folderName(realName);
  QDir().mkpath(m.folder);
  m.startedMs = QDateTime::currentMSecsSinceEpoch();
  m.process = new QProcess(this);
  m.poll = new QTimer(this);
  QProcess* process = m.process;
  process->setProgram(program_.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/mrv")
                                         : program_);
  process->setArguments({QStringLiteral("--home"), QString::fromStdString(paths_.program), QStringLiteral("mount"),
                         realName, m.folder});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  // The mount ends with this window, however it ends.
  process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  connect(process, &QProcess::readyReadStandardError, this, [this, realName, process] {
    const auto it = mounts_.find(realName);
    if (it != mounts_.end() && it->second.process == process)
      it->second.errors += QString::fromUtf8(process->readAllStandardError());
  });
  connect(process, &QProcess::finished, this, [this, realName, process] {
    const auto it = mounts_.find(realName);
    if (it == mounts_.end() || it->second.process != process)
      return;
    if (!it->second.ready) {
      it->second.errors += QString::fromUtf8(process->readAllStandardError());
      fail(realName, it->second.errors.trimmed());
      return;
    }
    // Unmounted from outside (fusermount3 -u), or the mount's process died
    // and left it unconnected: the next request mounts again.
    if (mountedAt(it->second.folder))
      unmount(it->second.folder);
    QDir().rmdir(it->second.folder);
    it->second.poll->deleteLater();
    process->deleteLater();
    mounts_.erase(it);
  });
  connect(process, &QProcess::errorOccurred, this, [this, realName, process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart)
      return;
    const auto it = mounts_.find(realName);
    if (it != mounts_.end() && it->second.process == process)
      fail(realName, process->program() + QStringLiteral(": ") + process->errorString());
  });
  connect(m.poll, &QTimer::timeout, this, [this, realName] { check(realName); });
  m.poll->start(kPollMs);
  process->start();
}

void FolderMounts::check(const QString& realName) {
  const auto it = mounts_.find(realName);
  if (it == mounts_.end() || it->second.ready)
    return;
  Mount& m = it->second;
  if (mountedAt(m.folder)) {
    m.ready = true;
    m.poll->stop();
    show(m.folder);
    return;
  }
  if (QDateTime::currentMSecsSinceEpoch() - m.startedMs > kMountWaitMs)
    fail(realName, qText(texts::MountDidNotAppear).arg(kMountWaitMs / 1000));
}

void FolderMounts::show(const QString& folder) {
  showFolderInFileManager(QFile::encodeName(folder), this,
                          [folder] { Dialogs::openUrl(QUrl::fromLocalFile(folder)); });
  emit shown(folder);
}

void FolderMounts::fail(const QString& realName, const QString& why) {
  const auto it = mounts_.find(realName);
  if (it == mounts_.end())
    return;
  Mount m = it->second;
  mounts_.erase(it);
  m.poll->deleteLater();
  m.process->disconnect(this);
  if (m.process->state() != QProcess::NotRunning) {
    m.process->kill();
    m.process->waitForFinished(kEndWaitMs);
  }
  m.process->deleteLater();
  // A mount made after all (the wait ran out just before it came) goes too.
  if (mountedAt(m.folder))
    unmount(m.folder);
  QDir().rmdir(m.folder);
  const DatabaseEntry* entry = catalogue_.entry(fromQs(realName));
  const QString title = entry ? qs(entry->NameDatabase) : realName;
  Dialogs::showError(window_, qText(texts::OpenAsFolderFailed).arg(title, m.folder, why));
}

void FolderMounts::unmountAll() {
  for (auto& [realName, m] : mounts_) {
    m.poll->stop();
    m.process->disconnect(this);
    // `mrv mount` unmounts on SIGTERM; one that does not is unmounted here.
    m.process->terminate();
    if (!m.process->waitForFinished(kEndWaitMs)) {
      unmount(m.folder);
      m.process->kill();
      m.process->waitForFinished(kEndWaitMs);
    }
    QDir().rmdir(m.folder);
    delete m.poll;
    delete m.process;
  }
  mounts_.clear();
}

QStringList FolderMounts::removeLeftovers() {
  const QString root = QFileInfo(mountRoot()).canonicalFilePath();
  if (root.isEmpty())
    return {};
  const std::string prefix = QFile::encodeName(root).toStdString() + "/";
  QStringList removed;
  const MountTable table = MountTable::current();
  // The last mount first: one mounted over another comes off before it.
  for (auto e = table.entries().rbegin(); e != table.entries().rend(); ++e) {
    if (e->point.rfind(prefix, 0) != 0 || !isOurMount(*e))
      continue;
    const QString folder = QFile::decodeName(QByteArray::fromStdString(e->point));
    unmount(folder);
    removed.append(folder);
  }
  // Only empty folders go: nothing a user put there is lost.
  QDir dir(root);
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    dir.rmdir(name);
  return removed;
}

}  // namespace mrv
