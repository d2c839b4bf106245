// The views of a catalogue beyond a search: duplicates among the found
// rows, the changes since the index before the last, the offline folder
// tree and the disk overview, each driven as the user would and read back
// from the result grid.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QElapsedTimer>
#include <QThread>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include "analysis/AnalysisCommands.h"
#include "analysis/BackgroundWork.h"
#include "analysis/BrowseForm.h"
#include "analysis/DiskChart.h"
#include "analysis/DiskOverviewForm.h"
#include "core/Format.h"
#include "indexing/VolumeRecord.h"
#include "ui/UiText.h"
#include "analysis/VerifyForm.h"
#include "catalogue/DatabaseOptions.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/IndexTab.h"
#include "indexing/IndexRun.h"
#include "results/FilePaths.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/TSearchPanel.h"
#include "settings/AppSettings.h"
#include "support/HostileTree.h"
#include "ui/Dialogs.h"
#include "tst_searchFixture.h"

using namespace mrv;
using mrv::test::SearchWindow;

namespace {

void searchAll(SearchWindow& w) {
  w.tab.nxCbbSearch->setEditText(QStringLiteral("*"));
  w.tab.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
}

// Every row of the result grid as "path|note", in grid order.
QStringList gridRows(const ResultTableModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row)
    rows << QString::fromStdString(toFsName(model.fullPath(row))) + u'|' +
                model.index(row, ResultTableModel::ColNote).data().toString();
  return rows;
}

void reindex(SearchWindow& w) {
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  test::child<QToolButton>(&w.form, "btnIndex")->click();
  QVERIFY(finished.wait(20000));
}

// A database of `root` made and indexed by the Index tab's run.
Text indexTree(SearchWindow& w, const std::string& root, const char* title) {
  DatabaseSettings s;
  s.title = fromUtf8(title);
  s.include = fromFsName(root) + u";";
  s.startDate = s.startTime = nowDateTime();
  Text realName;
  if (!createDatabase(w.form.paths, w.form.catalogue, s, &realName).ok())
    return {};
  reindex(w);
  return realName;
}

// Selects the catalogue row of a database and picks an item of its menu.
void catalogueCommand(SearchWindow& w, const char* action) {
  auto* grid = test::child<QTableView>(&w.form, "NextGrid3");
  grid->selectRow(0);
  test::child<QMenu>(&w.form, "popIndexRows")->findChild<QAction*>(QLatin1String(action))->trigger();
}

void write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  test::writeFile(path, bytes);
}

}  // namespace

class TestAnalysis : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    test::answerModalDialogsNo();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void duplicatesGroupedLargestWasteFirst();
  void changesSinceTheLastIndexMarked();
  void browsingAfterTheDiskIsGone();
  void browserListsAFolderAsAFileManagerDoes();
  void chartBlockListsItsFiles();
  void newerWorkDoesNotWaitForTheOlder();
  void fingerprintsGroupRowsAndVerifyTheDisk();
};

void TestAnalysis::duplicatesGroupedLargestWasteFirst() {
  SearchWindow w;
  ResultTableModel& model = *w.form.searchTab->results()->model();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  // Across two databases: three copies of 5000 bytes waste 10000, two of a
  // name with an emoji 300, two of 200 bytes 200; the same name with
  // another size, a single file and empty files are no duplicates.
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/disk/", "/disk/photos/"},
                {{.folder = 0, .name = "song.mp3", .size = 5000},
                 {.folder = 1, .name = "a.jpg", .size = 200},
                 {.folder = 1, .name = "caf\u00e9 \U0001F4F7.txt", .size = 300},
                 {.folder = 1, .name = "song.mp3", .size = 5000},
                 {.folder = 0, .name = "empty", .size = 0},
                 {.folder = 0, .name = "only.txt", .size = 7}});
  w.addDatabase("Backup", "bbbbbbbbbbbbb", {"/backup/"},
                {{.folder = 0, .name = "song.mp3", .size = 5000},
                 {.folder = 0, .name = "a.jpg", .size = 200},
                 {.folder = 0, .name = "A.JPG", .size = 201},
                 {.folder = 0, .name = "caf\u00e9 \U0001F4F7.txt", .size = 300},
                 {.folder = 0, .name = "empty", .size = 0}});
  searchAll(w);
  QCOMPARE(model.rowCount(), 11);
  // Sorted by name first: the groups come back in their order all the same.
  model.sort(ResultTableModel::ColName, Qt::DescendingOrder);

  AppSettings before;
  w.form.searchTab->results()->writeSettings(before);
  QSignalSpy note(w.form.searchTab->results(), &ResultList::note);
  w.tab.popResults->findChild<QAction*>(QStringLiteral("actDuplicates"))->trigger();
  QTRY_COMPARE(note.count(), 1);
  QCOMPARE(note[0][0].toString(), QStringLiteral("Duplicate groups: 3; 10.25 KB could be freed."));
  QStringList rows = gridRows(model);
  // Within a group, the rows keep the order they had.
  for (int first : {0, 3, 5})
    std::sort(rows.begin() + first, rows.begin() + first + (first == 0 ? 3 : 2));
  QCOMPARE(rows, (QStringList{"/backup/song.mp3|Group 1: 9.77 KB", "/disk/photos/song.mp3|Group 1: 9.77 KB",
                              "/disk/song.mp3|Group 1: 9.77 KB", QString::fromUtf8("/backup/caf\u00e9 \U0001F4F7.txt|Group 2: 300 Bytes"),
                              QString::fromUtf8("/disk/photos/caf\u00e9 \U0001F4F7.txt|Group 2: 300 Bytes"), "/backup/a.jpg|Group 3: 200 Bytes",
                              "/disk/photos/a.jpg|Group 3: 200 Bytes"}));
  QCOMPARE(w.tab.tntpnlFoundSearch->text(), QStringLiteral("Found: 7"));
  QVERIFY(!w.tab.nxtgrdResult->isColumnHidden(ResultTableModel::ColNote));
  // The notes stand in front of the names; the column order kept is the
  // one without them.
  QHeaderView* header = w.tab.nxtgrdResult->horizontalHeader();
  QCOMPARE(header->visualIndex(ResultTableModel::ColNote), header->visualIndex(ResultTableModel::ColName) - 1);
  AppSettings during;
  w.form.searchTab->results()->writeSettings(during);
  QVERIFY(during.ResultColumns == before.ResultColumns);
  QCOMPARE(model.headerData(ResultTableModel::ColNote, Qt::Horizontal, Qt::DisplayRole).toString(),
           QStringLiteral("Wasted"));
  // Neighbouring groups in different tints.
  const auto tint = [&](int row) { return model.index(row, ResultTableModel::ColName).data(Qt::BackgroundRole); };
  QCOMPARE(tint(0), tint(2));
  QVERIFY(tint(2) != tint(3));
  QVERIFY(tint(4) != tint(5));

  // A new search drops the notes and their column.
  searchAll(w);
  QVERIFY(!model.hasNotes());
  QVERIFY(w.tab.nxtgrdResult->isColumnHidden(ResultTableModel::ColNote));
  QCOMPARE(header->visualIndex(ResultTableModel::ColNote), int(ResultTableModel::ColNote));
}

void TestAnalysis::changesSinceTheLastIndexMarked() {
  SearchWindow w;
  const std::string root = w.home / "disk/";
  write(root + "gone.txt", "g");
  write(root + "grows.txt", "1");
  write(root + "same.txt", "s");
  const Text realName = indexTree(w, root, "Disk");
  QVERIFY(!realName.empty());

  // Before a second run there is nothing to compare with, and the user, on
  // the Index tab, is told so in a message, not only in the Search tab's line.
  QStringList messages;
  Dialogs::recordMessages([&messages](const QString& text) { messages << text; });
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
  catalogueCommand(w, "actIndexChanges");
  Dialogs::recordMessages({});
  QCOMPARE(messages, QStringList{QStringLiteral(
                         "Disk has no earlier index to compare with yet: one is kept from the second index run on.")});
  QCOMPARE(w.form.tntpnlPanelInfo->text(), messages.value(0));
  QCOMPARE(w.form.TntPageControl1->currentWidget(), w.form.tntTabIndex);

  std::filesystem::remove(root + "gone.txt");
  write(root + "grows.txt", "1234");
  write(root + "new\xff\n.txt", "n");
  reindex(w);
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
  catalogueCommand(w, "actIndexChanges");
  ResultTableModel& model = *w.form.searchTab->results()->model();
  QTRY_COMPARE(model.rowCount(), 3);
  QVERIFY(!w.form.analysis->busy());
  QCOMPARE(w.form.TntPageControl1->currentWidget(), w.form.tntTabSearch);
  QCOMPARE(w.form.tntpnlPanelInfo->text(),
           QStringLiteral("Disk since the index before the last: 1 added, 1 removed, 1 changed."));
  // In path order, each marked in the note column and by its tint.
  QCOMPARE(gridRows(model), (QStringList{QString::fromStdString(root + "gone.txt|removed"),
                                         QString::fromStdString(root + "grows.txt|changed"),
                                         QString::fromStdString(root + "new\xff\n.txt|added")}));
  QCOMPARE(model.size(1), int64_t(4));  // a changed file shows its new size
  QCOMPARE(model.size(0), int64_t(1));  // a removed one its last size
  QCOMPARE(model.database(0), Text(u"Disk"));
  std::set<QRgb> tints;
  for (int row = 0; row < 3; ++row)
    tints.insert(model.index(row, ResultTableModel::ColName).data(Qt::BackgroundRole).value<QColor>().rgb());
  QCOMPARE(tints.size(), size_t(3));
  QCOMPARE(model.headerData(ResultTableModel::ColNote, Qt::Horizontal, Qt::DisplayRole).toString(),
           QStringLiteral("Change"));
}

void TestAnalysis::browsingAfterTheDiskIsGone() {
  SearchWindow w;
  const std::string root = w.home / "tree/";
  const std::set<std::string> tree = test::makeHostileTree(root);
  QVERIFY(!indexTree(w, root, "Hostile").empty());
  // The disk is unplugged: only the index is left.
  std::filesystem::remove_all(root);

  catalogueCommand(w, "actBrowseOffline");
  auto* form = w.form.analysis->browseForm();
  QVERIFY(form && form->isVisible());
  auto* folders = test::child<QTreeView>(form, "browseTree");
  QAbstractItemModel* model = folders->model();
  QTRY_COMPARE(model->rowCount(), 1);
  QCOMPARE(model->index(0, 0).data().toString(), shownText(fromFsName(root)));

  // The included folder's own entries: exactly the tree's top level.
  folders->setCurrentIndex(model->index(0, 0));
  ResultTableModel& results = *w.form.searchTab->results()->model();
  std::set<std::string> top;
  for (const std::string& path : tree)
    if (path.find('/', root.size()) == std::string::npos)
      top.insert(path);
  std::set<std::string> listed;
  for (int row = 0; row < results.rowCount(); ++row)
    listed.insert(toFsName(results.fullPath(row)));
  QCOMPARE(listed, top);
  QCOMPARE(w.form.TntPageControl1->currentWidget(), w.form.tntTabSearch);

  // A subfolder whose name holds a line feed unfolds and lists its entries.
  folders->expand(model->index(0, 0));
  QModelIndex lineFeed;
  for (int row = 0; row < model->rowCount(model->index(0, 0)); ++row)
    if (model->index(row, 0, model->index(0, 0)).data().toString().contains(QChar(0x240A)))
      lineFeed = model->index(row, 0, model->index(0, 0));
  QVERIFY(lineFeed.isValid());
  folders->setCurrentIndex(lineFeed);
  QVERIFY(results.rowCount() > 0);
  for (int row = 0; row < results.rowCount(); ++row) {
    const std::string path = toFsName(results.fullPath(row));
    QVERIFY2(tree.count(path) && path.find('\n', root.size()) != std::string::npos, path.c_str());
  }
}

// The browser beside its tree: a folder's entries with their sizes (a
// folder's is everything below it), sortable, under a path bar and a line
// naming the disk to plug in; opening a folder row goes into it, opening a
// file of the unplugged disk says which disk it is on.
void TestAnalysis::browserListsAFolderAsAFileManagerDoes() {
  SearchWindow w;
  const std::string disk = w.home / "media/PHOTOS2/";  // never made: the disk is out
  w.addDatabase("Photos", "aaaaaaaaaaaaa", {disk, disk + "2024/", disk + "2024/old/"},
                {{.folder = 0, .name = "2024", .isFolder = true},
                 {.folder = 0, .name = "a.txt", .size = 5},
                 {.folder = 0, .name = "Zoo.mp4", .size = 7000},
                 {.folder = 1, .name = "old", .isFolder = true},
                 {.folder = 1, .name = "b.jpg", .size = 300},
                 {.folder = 2, .name = "c.jpg", .size = 20}});
  w.form.catalogue.update(u"aaaaaaaaaaaaa", [&](DatabaseEntry& e) { e.Include = fromUtf8(disk + ";"); });
  QVERIFY(writeVolumeRecord(volumeRecordPath(w.form.paths, u"aaaaaaaaaaaaa"),
                            {{.folder = fromUtf8(disk), .mountPoint = true, .type = "ext4", .label = "PHOTOS2",
                              .entries = 6, .total = 64000000, .free = 1000}})
              .ok());
  catalogueCommand(w, "actBrowseOffline");
  BrowseForm* form = w.form.analysis->browseForm();
  auto* tree = test::child<QTreeView>(form, "browseTree");
  auto* list = test::child<QTableView>(form, "browseList");
  QTRY_COMPARE(tree->model()->rowCount(), 1);
  QCOMPARE(tree->model()->index(0, 1).data().toString(), qs(sizeText(7325)));
  QCOMPARE(test::child<QLabel>(form, "browseDisk")->text(),
           QStringLiteral("Plug in the disk “PHOTOS2” (ext4, %1)").arg(qs(sizeText(64000000))));
  QCOMPARE(test::child<QLineEdit>(form, "browsePath")->text(), shownText(fromFsName(disk)));

  const auto column = [list](int c) {
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      out << list->model()->index(r, c).data().toString();
    return out;
  };
  // By name, folders first; a folder's size is all below it.
  QCOMPARE(column(0), (QStringList{"2024", "a.txt", "Zoo.mp4"}));
  QCOMPARE(column(1), (QStringList{qs(sizeText(320)), qs(sizeText(5)), qs(sizeText(7000))}));
  QCOMPARE(column(3), (QStringList{"Folder", ".txt", ".mp4"}));
  list->sortByColumn(1, Qt::DescendingOrder);
  QCOMPARE(column(0), (QStringList{"Zoo.mp4", "2024", "a.txt"}));

  // A file of the unplugged disk names the disk; a folder is gone into.
  form->openListRow(0);
  QCOMPARE(w.form.tntpnlPanelInfo->text(), test::child<QLabel>(form, "browseDisk")->text());
  form->openListRow(1);
  QCOMPARE(test::child<QLineEdit>(form, "browsePath")->text(), shownText(fromFsName(disk + "2024/")));
  QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("2024"));
  list->sortByColumn(0, Qt::AscendingOrder);
  QCOMPARE(column(0), (QStringList{"old", "b.jpg"}));
}

void TestAnalysis::chartBlockListsItsFiles() {
  SearchWindow w;
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/data/", "/data/photos/", "/data/music/", "/data/photos/old/"},
                {{.folder = 0, .name = "photos", .isFolder = true},
                 {.folder = 0, .name = "music", .isFolder = true},
                 {.folder = 1, .name = "a.JPG", .size = 4000},
                 {.folder = 3, .name = "b.jpg", .size = 3000},
                 {.folder = 1, .name = "notes", .size = 10},
                 {.folder = 2, .name = "song.mp3", .size = 9000},
                 {.folder = 2, .name = "cover.jpg", .size = 500},
                 {.folder = 0, .name = "readme.txt", .size = 20}});
  w.form.catalogue.update(u"aaaaaaaaaaaaa", [](DatabaseEntry& e) { e.Include = u"/data/;"; });
  QVERIFY(writeVolumeRecord(volumeRecordPath(w.form.paths, u"aaaaaaaaaaaaa"),
                            {{.folder = u"/data/", .type = "ext4", .uuid = "u-1", .label = "DATA", .total = 4000000,
                              .free = 1000000}})
              .ok());

  catalogueCommand(w, "actDiskOverview");
  DiskOverviewForm* form = w.form.analysis->overviewForm();
  QVERIFY(form && form->isVisible());
  auto* byExtension = test::child<DiskChart>(form, "chartExtensions");
  auto* byFolder = test::child<DiskChart>(form, "chartFolders");
  QTRY_COMPARE(byExtension->blocks().size(), size_t(4));
  QCOMPARE(test::child<QLabel>(form, "overviewTotal")->text(), QStringLiteral("Files: 6, folders: 2, 16.14 KB"));
  // How big and how full the disk was at the index, beside what took its space.
  QCOMPARE(test::child<QLabel>(form, "overviewDisks")->text(),
           QStringLiteral("Disk DATA (ext4): %1, %2 free at the last index")
               .arg(qs(sizeText(4000000)), qs(sizeText(1000000))));
  QCOMPARE(byExtension->blocks()[0].key, QStringLiteral(".mp3"));
  QCOMPARE(byExtension->blocks()[1].key, QStringLiteral(".jpg"));
  QCOMPARE(byExtension->blocks()[1].bytes, qint64(7500));
  QCOMPARE(byFolder->blocks()[1].label, QStringLiteral("photos/"));

  // A click on the ".jpg" block: its three files, whatever the case, in the grid.
  ResultTableModel& model = *w.form.searchTab->results()->model();
  QTest::mouseClick(byExtension, Qt::LeftButton, {}, byExtension->blockRect(1).center());
  QTRY_COMPARE(model.rowCount(), 3);
  QTRY_VERIFY(!w.form.analysis->busy());
  std::set<Text> paths;
  for (int row = 0; row < 3; ++row)
    paths.insert(model.fullPath(row));
  QCOMPARE(paths, (std::set<Text>{u"/data/photos/a.JPG", u"/data/photos/old/b.jpg", u"/data/music/cover.jpg"}));
  QCOMPARE(w.form.tntpnlPanelInfo->text(), QStringLiteral("Disk, .jpg – files: 3, 7.32 KB"));

  // The folder block: every file below photos/, subfolders included.
  QTest::mouseClick(byFolder, Qt::LeftButton, {}, byFolder->blockRect(1).center());
  QTRY_VERIFY(w.form.tntpnlPanelInfo->text().startsWith(QStringLiteral("Disk, /data/photos/ – files: 3")));
  paths.clear();
  for (int row = 0; row < model.rowCount(); ++row)
    paths.insert(model.fullPath(row));
  QCOMPARE(paths, (std::set<Text>{u"/data/photos/a.JPG", u"/data/photos/old/b.jpg", u"/data/photos/notes"}));
}

QTEST_MAIN(TestAnalysis)
void TestAnalysis::newerWorkDoesNotWaitForTheOlder() {
  // A second request while a long read runs: the window must not wait for
  // the first, whose result is then dropped.
  std::atomic<bool> release{false};
  QStringList done;
  {
    BackgroundWork work;
    work.run([&release] {
      while (!release.load())
        QThread::msleep(1);
    }, [&done] { done.append(QStringLiteral("old")); });
    QElapsedTimer clock;
    clock.start();
    work.run([] {}, [&done] { done.append(QStringLiteral("new")); });
    QVERIFY(clock.elapsed() < 1000);
    QTRY_COMPARE(done, QStringList{QStringLiteral("new")});
    QVERIFY(!work.busy());
    release = true;
    QTest::qWait(50);
    QCOMPARE(done, QStringList{QStringLiteral("new")});
  }
}

// "Duplicates by Content" groups rows of the same content under other names
// (and never two of equal size only), and says when the rows' databases
// have no fingerprints; "Verify Disk..." finds a byte changed with the time
// put back.
void TestAnalysis::fingerprintsGroupRowsAndVerifyTheDisk() {
  SearchWindow w;
  const std::string root = w.home / "tree/";
  write(root + "photo.jpg", std::string(40000, 'p'));
  write(root + "copy/holiday.jpg", std::string(40000, 'p'));
  write(root + "other.jpg", std::string(40000, 'o'));
  DatabaseSettings s;
  s.title = u"Photos";
  s.include = fromFsName(root) + u";";
  s.startDate = s.startTime = nowDateTime();
  Text realName;
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, s, &realName).ok());
  reindex(w);
  searchAll(w);
  ResultTableModel& model = *w.form.searchTab->results()->model();
  QSignalSpy note(w.form.searchTab->results(), &ResultList::note);
  QAction* byContent = w.tab.popResults->findChild<QAction*>(QStringLiteral("actDuplicatesByContent"));
  byContent->trigger();
  QTRY_COMPARE(note.count(), 1);
  QVERIFY2(note[0][0].toString().contains(QStringLiteral("\"Fingerprint file contents\"")), qPrintable(note[0][0].toString()));

  DatabaseOptions options;
  options.fingerprints = true;
  QVERIFY(writeDatabaseOptions(w.form.paths, realName, options).ok());
  reindex(w);
  searchAll(w);
  byContent->trigger();
  QTRY_COMPARE(note.count(), 2);
  QCOMPARE(note[1][0].toString(), QStringLiteral("Duplicate groups: 1; 39.06 KB could be freed."));
  QStringList rows = gridRows(model);
  std::sort(rows.begin(), rows.end());
  QCOMPARE(rows, (QStringList{QString::fromStdString(root + "copy/holiday.jpg|Group 1: 39.06 KB"),
                              QString::fromStdString(root + "photo.jpg|Group 1: 39.06 KB")}));

  {
    // One byte of other.jpg changed, its time put back.
    const std::string path = root + "other.jpg";
    struct stat st {};
    QCOMPARE(::stat(path.c_str(), &st), 0);
    std::string bytes = test::readFile(path);
    bytes[123] = 'x';
    test::writeFile(path, bytes);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  catalogueCommand(w, "actVerifyDisk");
  VerifyForm* verify = w.form.analysis->verifyForm();
  QVERIFY(verify);
  QTRY_VERIFY(!verify->running());
  QCOMPARE(verify->lblVerifyProgress->text(), QStringLiteral("3 files read: 1 corrupted, 0 edited, 0 gone, 0 new."));
  QCOMPARE(verify->lstVerifyFindings->rowCount(), 1);
  QCOMPARE(verify->lstVerifyFindings->item(0, 0)->text(), QStringLiteral("corrupted"));
  QCOMPARE(verify->lstVerifyFindings->item(0, 1)->text(), QString::fromStdString(root + "other.jpg"));
  QVERIFY(!verify->btnVerifyStop->isEnabled());
}

#include "tst_analysis.moc"
