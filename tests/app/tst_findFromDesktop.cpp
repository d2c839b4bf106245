// A search asked from the desktop: the window's command line, handed to a
// running window, and the file to show, on a disk that may be unplugged.
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "indexing/VolumeRecord.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "tst_searchFixture.h"
#include "ui/SingleInstance.h"
#include "ui/WindowArguments.h"

using namespace mrv;
using mrv::test::SearchWindow;

class TestFindFromDesktop : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { test::answerModalDialogsNo(); }
  void commandLine();
  void aRunningWindowTakesTheSearch();
  void showsTheFileAndNamesItsUnpluggedDisk();
};

void TestFindFromDesktop::commandLine() {
  // Each case gives the command line and what the parser must yield: the search text (nullopt when
  // none), the path to show, and whether an error is reported.
  struct Case {
    const char* name;
    QStringList arguments;
    std::optional<QString> search;
    QString show;
    bool error;
  };
  const QString m = QStringLiteral("morvane");
  // "no value" has --search as the last argument; "show alone" has --show without --search, which
  // is an error and drops the path; "unknown" reports an error yet still parses the later
  // --search.
  const Case cases[] = {
      {.name = "none", .arguments = {m}, .search = std::nullopt, .show = {}, .error = false},
      {.name = "search", .arguments = {m, "--search", "a b"}, .search = "a b", .show = {}, .error = false},
      {.name = "search and show", .arguments = {m, "--search", "x", "--show", "/m/x"}, .search = "x",
       .show = "/m/x", .error = false},
      {.name = "show first", .arguments = {m, "--show", "/m/x", "--search", "x"}, .search = "x", .show = "/m/x",
       .error = false},
      {.name = "an empty text is a text", .arguments = {m, "--search", ""}, .search = "", .show = {},
       .error = false},
      {.name = "no value", .arguments = {m, "--search"}, .search = std::nullopt, .show = {}, .error = true},
      {.name = "show alone", .arguments = {m, "--show", "/m/x"}, .search = std::nullopt, .show = {},
       .error = true},
      {.name = "unknown", .arguments = {m, "--frobnicate", "--search", "y"}, .search = "y", .show = {},
       .error = true},
  };
  for (const Case& c : cases) {
    const WindowArguments a = parseWindowArguments(c.arguments);
    // The case name is the failure message, so a failing row can be identified.
    QVERIFY2(a.search == c.search, c.name);
    QVERIFY2(a.show == c.show, c.name);
    // An error is reported as text: an empty text means no error.
    QVERIFY2(a.error.isEmpty() != c.error, c.name);
  }
}

void TestFindFromDesktop::aRunningWindowTakesTheSearch() {
  // The process id makes the name unique, so runs of this test side by side do not meet on the
  // same name.
  const QString name = QStringLiteral("morvane-desktop-test-%1").arg(QCoreApplication::applicationPid());
  SingleInstance first(name);
  QVERIFY(first.listen());
  QSignalSpy activated(&first, &SingleInstance::activated);
  // A line feed and a non-BMP character survive the hand-over.
  const QStringList arguments{QStringLiteral("morvane"), QStringLiteral("--search"),
                              QStringLiteral("two\nlines 😀"), QStringLiteral("--show"), QString()};
  SingleInstance second(name);
  QVERIFY(second.handOver(arguments));
  // The arguments reach the first instance through the event loop, so this waits with retries.
  QTRY_COMPARE(activated.size(), 1);
  QCOMPARE(activated[0][0].toStringList(), arguments);

  SearchWindow w;
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/ann/"},
                {{.folder = 0, .name = "two lines.txt", .size = 1}, {.folder = 0, .name = "other", .size = 1}});
  w.form.show();
  // The window starts on the Index tab so the test can see the arguments switch it to the Search
  // tab.
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
  w.form.takeArguments({QStringLiteral("morvane"), QStringLiteral("--search"), QStringLiteral("lines")});
  w.form.searchTab->waitForSearch();
  QCOMPARE(w.form.TntPageControl1->currentWidget(), w.form.tntTabSearch);
  QCOMPARE(w.tab.nxCbbSearch->currentText(), QStringLiteral("lines"));
  // Of the two files, only "two lines.txt" contains "lines".
  QCOMPARE(w.form.searchTab->results()->model()->rowCount(), 1);
}

void TestFindFromDesktop::showsTheFileAndNamesItsUnpluggedDisk() {
  SearchWindow w;
  // The folder is never created, so the disk looks unplugged.
  const std::string disk = w.home / "media/PHOTOS2/";  // never made: the disk is out
  // Enough rows that the one asked for must be scrolled to.
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i)
    names.push_back("beach " + std::to_string(i) + ".jpg");
  std::vector<test::IndexedFile> files;
  for (const std::string& n : names)
    files.push_back({.folder = 0, .name = n.c_str()});
  w.addDatabase("Photos", "bbbbbbbbbbbbb", {disk}, files);
  // Include is pointed at the missing folder so the database's root is the unplugged disk.
  w.form.catalogue.update(u"bbbbbbbbbbbbb", [&](DatabaseEntry& e) { e.Include = fromUtf8(disk + ";"); });
  FolderVolume v;
  v.folder = fromUtf8(disk);
  v.mountPoint = true;
  v.type = "vfat";
  v.label = "PHOTOS2";
  // The volume record says the folder is a mount point labelled PHOTOS2; that label is what the
  // info panel names.
  v.entries = 300;
  QVERIFY(writeVolumeRecord(volumeRecordPath(w.form.paths, u"bbbbbbbbbbbbb"), {v}).ok());
  w.form.show();

  const QString wanted = QString::fromStdString(disk + "beach 250.jpg");
  w.form.takeArguments({QStringLiteral("morvane"), QStringLiteral("--search"), QStringLiteral("beach"),
                        QStringLiteral("--show"), wanted});
  w.form.searchTab->waitForSearch();
  ResultList& list = *w.form.searchTab->results();
  QCOMPARE(list.model()->rowCount(), 300);
  // Exactly one row is selected, and its full path is the file that was asked for.
  QCOMPARE(list.selectedRows().size(), size_t(1));
  QCOMPARE(QString::fromStdU16String(list.model()->fullPath(list.selectedRows()[0])), wanted);
  QCOMPARE(w.form.tntpnlPanelInfo->text(), QStringLiteral("unplugged: PHOTOS2"));
}

QTEST_MAIN(TestFindFromDesktop)
#include "tst_findFromDesktop.moc"
