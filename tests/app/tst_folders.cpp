// A catalogue row opened as a folder: a real FUSE mount by `mrv mount`,
// handed to a stand-in file manager on this test's own session bus, gone
// when the window closes; and what a killed window left, gone at the next
// start.
#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <unistd.h>

#include <set>
#include <string>

#include "analysis/FolderMounts.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexTab.h"
#include "core/MountTable.h"
#include "indexing/IndexRun.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

using namespace mrv;

// The file manager's interface as the desktop's file managers serve it;
// records what it was asked to show, as the method and the local paths.
class StubFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
  QStringList calls;
public slots:
  void ShowFolders(const QStringList& uris, const QString&) { record(QStringLiteral("ShowFolders"), uris); }
  void ShowItems(const QStringList& uris, const QString&) { record(QStringLiteral("ShowItems"), uris); }

private:
  void record(QString call, const QStringList& uris) {
    for (const QString& uri : uris)
      call += u' ' + QUrl(uri).toLocalFile();
    calls << call;
  }
};

namespace {

QString fuseUnavailable() {
  if (::access("/dev/fuse", R_OK | W_OK) != 0)
    return QStringLiteral("no /dev/fuse");
  if (::geteuid() != 0 && QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
    return QStringLiteral("no fusermount3");
  return {};
}

// Mounts of `mrv` at or below `folder`.
int mountsOfOursUnder(const QString& folder) {
  const std::string prefix = QFile::encodeName(folder).toStdString();
  int n = 0;
  const MountTable table = MountTable::current();
  for (const MountEntry& e : table.entries())
    n += e.type == "fuse.mrv" && e.point.rfind(prefix, 0) == 0;
  return n;
}

// Every entry below `top` as "kind path" (find's %y and %P).
std::set<std::string> listing(const QString& top) {
  const test::ProcessResult r =
      test::runProcess("/usr/bin/find", {QFile::encodeName(top).toStdString(), "-mindepth", "1", "-printf", "%y %P\\0"});
  std::set<std::string> entries;
  for (size_t at = 0, end; (end = r.out.find('\0', at)) != std::string::npos; at = end + 1)
    entries.insert(r.out.substr(at, end - at));
  return entries;
}

Text indexedDatabase(TMainForm& form, const std::string& include, const char16_t* title) {
  DatabaseSettings s;
  s.title = title;
  s.include = fromUtf8(include) + u";";
  s.startDate = s.startTime = nowDateTime();
  Text realName;
  if (!createDatabase(form.paths, form.catalogue, s, &realName).ok())
    qFatal("cannot create the database");
  QSignalSpy finished(form.indexTab->indexRun(), &IndexRun::finished);
  test::child<QToolButton>(&form, "btnIndex")->click();
  if (!finished.wait(20000) && finished.isEmpty())
    qFatal("the index run did not end");
  return realName;
}

void openAsFolder(TMainForm& form) {
  test::child<QTableView>(&form, "NextGrid3")->selectRow(0);
  test::child<QMenu>(&form, "popIndexRows")->findChild<QAction*>(QStringLiteral("actOpenAsFolder"))->trigger();
}

}  // namespace

class TestFolders : public QObject {
  Q_OBJECT
  test::TempDir runtime_;
  StubFileManager fileManager_;
  QStringList messages_;

private slots:
  void initTestCase() {
    if (const QString why = fuseUnavailable(); !why.isEmpty()) {
      if (qEnvironmentVariableIsSet("CI"))
        QFAIL(qPrintable(QStringLiteral("CI must have FUSE: ") + why));
      QSKIP(qPrintable(QStringLiteral("no FUSE here: ") + why));
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
      if (qEnvironmentVariableIsSet("CI"))
        QFAIL("CI runs this test on a session bus of its own (dbus-run-session)");
      QSKIP("no session bus");
    }
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager_,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // The mounts go below this test's own runtime folder.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_.path()));
    QCOMPARE(FolderMounts::mountRoot(), QString::fromStdString(runtime_ / "morvane/"));
    Dialogs::setStandingAnswer([](QDialog*) { return 0; });
    Dialogs::recordMessages([this](const QString& text) { messages_ << text; });
  }
  void init() {
    fileManager_.calls.clear();
    messages_.clear();
  }
  void openedAsAFolderUntilTheWindowCloses();
  void aKilledWindowsMountGoesAtTheNextStart();
  void aMountThatCannotStartIsToldAndLeavesNothing();
};

void TestFolders::openedAsAFolderUntilTheWindowCloses() {
  test::TempDir home, data;
  const std::string disk = data / "disk/";
  test::writeFile(disk + "plain.txt", "the bytes of the disk\n");
  test::writeFile(disk + "\xF0\x9F\x98\x80 photo.jpg", "jpg");
  test::writeFile(disk + "sub/inner.txt", "inner");
  test::makeDirs(disk + "empty/");
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  // A "/" cannot be in a folder's name: the title's folder takes the
  // RealName, as `mrv mount --all` names it.
  const Text realName = indexedDatabase(form, disk, u"Photos/2026");
  form.folderMounts->setProgram(QStringLiteral(MRV_EXECUTABLE));
  const QString folder = QString::fromStdString(runtime_ / "morvane/") + QStringLiteral("Photos\u22152026 (") + qs(realName) + u')';
  const QString shown = QStringLiteral("ShowFolders ") + folder;

  openAsFolder(form);
  QTRY_COMPARE_WITH_TIMEOUT(fileManager_.calls, QStringList{shown}, 20000);
  QCOMPARE(form.folderMounts->mountedFolder(qs(realName)), folder);
  QCOMPARE(listing(folder), listing(QString::fromStdString(disk)));
  QCOMPARE(QString::fromStdString(test::readFile(QFile::encodeName(folder).toStdString() + "/plain.txt")),
           QStringLiteral("the bytes of the disk\n"));

  // Asked again: the same mount is shown.
  openAsFolder(form);
  QTRY_COMPARE_WITH_TIMEOUT(fileManager_.calls.size(), 2, 5000);
  QCOMPARE(fileManager_.calls.last(), shown);
  QCOMPARE(mountsOfOursUnder(folder), 1);

  // Unmounted behind the window's back: the next request mounts again.
  QCOMPARE(QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), folder}), 0);
  QTRY_VERIFY_WITH_TIMEOUT(form.folderMounts->mountedFolder(qs(realName)).isEmpty(), 5000);
  openAsFolder(form);
  QTRY_COMPARE_WITH_TIMEOUT(fileManager_.calls.size(), 3, 20000);
  QCOMPARE(mountsOfOursUnder(folder), 1);
  QCOMPARE(listing(folder).size(), listing(QString::fromStdString(disk)).size());

  QVERIFY(form.close());
  QCOMPARE(mountsOfOursUnder(folder), 0);
  QVERIFY(!QFileInfo::exists(folder));
  QVERIFY(messages_.isEmpty());
}

void TestFolders::aKilledWindowsMountGoesAtTheNextStart() {
  test::TempDir home, data;
  const std::string disk = data / "disk/";
  test::writeFile(disk + "a.txt", "a");
  Text realName;
  {
    TMainForm form(AppPaths::forFolder(home.path()));
    form.startUp();
    realName = indexedDatabase(form, disk, u"Disk");
    QVERIFY(form.close());
  }
  // The mount of a window that was killed with its `mrv mount`: in the
  // mount table still, its folder only saying "not connected".
  const QString left = FolderMounts::mountRoot() + QStringLiteral("Disk");
  QVERIFY(QDir().mkpath(left));
  QProcess mount;
  mount.start(QStringLiteral(MRV_EXECUTABLE),
              {QStringLiteral("--home"), QString::fromStdString(home.path()), QStringLiteral("mount"), qs(realName), left});
  QTRY_COMPARE_WITH_TIMEOUT(mountsOfOursUnder(left), 1, 20000);
  mount.kill();
  QVERIFY(mount.waitForFinished());
  QCOMPARE(mountsOfOursUnder(left), 1);
  QVERIFY(!QDir(left).exists(QStringLiteral("a.txt")));
  // A folder someone put there with a file in it is no mount of ours.
  test::writeFile(runtime_ / "morvane/kept/note.txt", "mine");

  TMainForm again(AppPaths::forFolder(home.path()));
  again.startUp();
  QCOMPARE(mountsOfOursUnder(FolderMounts::mountRoot()), 0);
  QVERIFY(!QFileInfo::exists(left));
  QCOMPARE(test::readFile(runtime_ / "morvane/kept/note.txt"), std::string("mine"));
  QVERIFY(again.close());
}

void TestFolders::aMountThatCannotStartIsToldAndLeavesNothing() {
  test::TempDir home, data;
  test::writeFile(data / "disk/a.txt", "a");
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  const Text realName = indexedDatabase(form, data / "disk/", u"Disk");
  form.folderMounts->setProgram(QString::fromStdString(data / "no-such-mrv"));
  openAsFolder(form);
  QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), 1, 5000);
  QVERIFY2(messages_[0].startsWith(QStringLiteral("Disk cannot be opened as a folder at ") + FolderMounts::mountRoot() +
                                   QStringLiteral("Disk: ")),
           qPrintable(messages_[0]));
  QVERIFY(form.folderMounts->mountedFolder(qs(realName)).isEmpty());
  QVERIFY(!QFileInfo::exists(FolderMounts::mountRoot() + QStringLiteral("Disk")));
  QVERIFY(fileManager_.calls.isEmpty());
  QVERIFY(form.close());
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
