// Index runs started and stopped from the window, and the schedule timer.
#include <QDialog>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <filesystem>
#include <QTableView>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "analysis/AnalysisCommands.h"
#include "analysis/DiskOverviewForm.h"
#include "analysis/OpenedIndex.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueTableModel.h"
#include "catalogue/CatalogueLayout.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexTab.h"
#include "core/Format.h"
#include "core/TextFile.h"
#include "indexing/IndexRun.h"
#include "catalogue/DatabaseOptions.h"
#include "support/LoopDisk.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "ui/BusyIndicator.h"
#include "ui/MainForm.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

using namespace mrv;

namespace {

struct Window {
  test::TempDir home;
  TMainForm form{AppPaths::forFolder(home.path())};
  test::IndexTabParts tab{&form};
};

// A tree of `folders` folders with `files` files each: folders * (files + 1) entries.
std::string makeTree(const test::TempDir& dir, int folders, int files) {
  const std::string root = dir / "tree/";
  for (int f = 0; f < folders; ++f) {
    const std::string folder = root + "d" + std::to_string(f) + "/";
    test::makeDirs(folder);
    for (int i = 0; i < files; ++i)
      test::writeFile(folder + "f" + std::to_string(i) + ".txt", std::string(static_cast<size_t>(i % 7), 'x'));
  }
  return root;
}

Text addDatabase(TMainForm& form, const std::string& include, bool scheduled = false) {
  DatabaseSettings s;
  s.title = u"Tree";
  s.include = fromUtf8(include) + u";";
  s.scheduled = scheduled;
  s.every = u"1";
  s.timeEvery = EveryDay;
  s.startDate = s.startTime = nowDateTime() - 2.5;  // due since two and a half days
  Text realName;
  if (!createDatabase(form.paths, form.catalogue, s, &realName).ok())
    qFatal("cannot create the database");
  return realName;
}

// Entry lines of a database's entry list (the header line left out).
int entryLines(const AppPaths& paths, TextView realName) {
  Lines lines;
  if (!readTextLines(entryListPath(paths, realName), lines).ok() || lines.empty())
    return -1;
  return static_cast<int>(lines.size()) - 1;
}

// The stored TotalItems of a database in Databases.ini.
QString storedItems(const AppPaths& paths, TextView realName) {
  Lines lines;
  if (!readTextLines(catalogueFilePath(paths), lines).ok())
    return {};
  const int first = findEntryFirstLine(lines, realName);
  return first < 0 ? QString() : qs(lineValue(lines[static_cast<size_t>(first) + 4]));
}

}  // namespace

class TestIndexRun : public QObject {
  Q_OBJECT
private slots:
  void init() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }
  void cleanup() { Dialogs::resetAnswers(); }

  void indexesATreeFromTheButton();
  void secondPressStopsWithAConsistentPartialIndex();
  void writeFailureIsShownAndEndsTheRun();
  void emptyCatalogueDoesNothing();
  void scheduleTickIndexesDueDatabases();
  void unreachableDatabasesAreMarkedAskedAboutAndNamed();
  void aDiskPluggedInWhileTheWindowRunsComesOnlineAndIsIndexed();
};

void TestIndexRun::indexesATreeFromTheButton() {
  Window w;
  test::TempDir data;
  const std::string root = makeTree(data, 3, 4);  // 3 folders + 12 files
  const Text realName = addDatabase(w.form, root);
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);

  w.tab.btnIndex->click();
  QCOMPARE(w.tab.btnIndex->text(), QStringLiteral("Stop Index"));
  QVERIFY(w.form.runState.IndexRunning);

  // While the run goes on, "Edit" shows the stop notice and opens no dialog.
  w.tab.NextGrid3->selectRow(0);
  QStringList seen;
  QString notice;
  Dialogs::setStandingAnswer([&](QDialog* d) {
    seen << d->objectName();
    if (auto* label = d->findChild<QLabel*>(QStringLiteral("lbl1")))
      notice = label->text();
    return 1;
  });
  w.tab.btnEdit->click();
  QCOMPARE(seen, QStringList{QStringLiteral("StopIndexForm")});
  QCOMPARE(notice, QStringLiteral("Stop Index, Please"));

  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
  QVERIFY(!w.form.runState.IndexRunning);
  QCOMPARE(w.tab.btnIndex->text(), QStringLiteral("Index"));
  QVERIFY(!test::child<BusyIndicator>(&w.form, "nxbsyBusyIndex1")->isRunning() &&
          !test::child<BusyIndicator>(&w.form, "nxbsyBusyIndex2")->isRunning());

  const DatabaseEntry& e = w.form.catalogue.at(0);
  QCOMPARE(e.TotalItems, 15);
  QCOMPARE(entryLines(w.form.paths, realName), 15);
  QVERIFY(e.SizeDatabase > 0);
  QCOMPARE(e.SizeText, sizeText(e.SizeDatabase));
  QVERIFY(fileExists(packedFilePath(w.form.paths, realName)));
  QCOMPARE(storedItems(w.form.paths, realName), QStringLiteral("15"));
  QCOMPARE(w.tab.tntpnlFoundIndex->text(), QStringLiteral("Found: 15"));
  QVERIFY(w.tab.tntpnlDatabaseIndex->text().startsWith(QStringLiteral("Database: Tree")));
  QVERIFY(w.tab.tntpnlSizeIndex->text().startsWith(QStringLiteral("Size: ")));
  // The chooser gains a checked row for the database.
  QCOMPARE(w.form.chooser.size(), 1);
  QVERIFY(w.form.chooser.at(0).Checked);
  QCOMPARE(w.form.chooser.at(0).TotalItems, 15);
}

void TestIndexRun::secondPressStopsWithAConsistentPartialIndex() {
  Window w;
  test::TempDir data;
  const std::string root = makeTree(data, 120, 100);  // 12120 entries
  const Text realName = addDatabase(w.form, root);
  // A second checked database after it: a stop in the first leaves it alone.
  test::TempDir other;
  const Text second = addDatabase(w.form, makeTree(other, 1, 1));
  QSignalSpy batches(w.form.indexTab->indexRun(), &IndexRun::batchShown);
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  QStringList foundTexts;
  connect(w.form.indexTab->indexRun(), &IndexRun::panelShown, this, [&](int panel, const QString& text) {
    if (panel == int(IndexPanel::Found))
      foundTexts << text;
  });

  w.tab.btnIndex->click();
  QTRY_VERIFY_WITH_TIMEOUT(!batches.isEmpty(), 20000);
  const qint64 firstBatch = batches.first().at(0).toLongLong();
  QVERIFY(firstBatch >= 5000);
  w.tab.btnIndex->click();  // returns once the builder has ended

  QVERIFY(!w.form.runState.IndexRunning);
  QCOMPARE(w.tab.btnIndex->text(), QStringLiteral("Index"));
  QCOMPARE(finished.count(), 1);
  const DatabaseEntry& e = w.form.catalogue.at(0);
  QVERIFY(e.TotalItems >= firstBatch && e.TotalItems <= 12120);
  // Entry list, packed file, grid row, catalogue file and chooser all tell
  // the same count.
  QCOMPARE(entryLines(w.form.paths, realName), e.TotalItems);
  QVERIFY(fileExists(packedFilePath(w.form.paths, realName)));
  QCOMPARE(storedItems(w.form.paths, realName), QString::number(e.TotalItems));
  QCOMPARE(w.form.chooser.at(0).TotalItems, e.TotalItems);
  if (e.TotalItems < 12120) {
    QCOMPARE(foundTexts.last(), QStringLiteral("Found: ") + qs(countText(e.TotalItems)));
    // Stopped inside the walk: the count panel told the stop, then the
    // packing, then the final count.
    const qsizetype c = foundTexts.indexOf(QStringLiteral("Cancel Index, Wait Please..."));
    QVERIFY2(c >= 0, qPrintable(foundTexts.join(QLatin1Char('|'))));
    QVERIFY(foundTexts.indexOf(QStringLiteral("Packed Databases..."), c) > c);
    // And no further database was started.
    QCOMPARE(w.form.catalogue.at(1).TotalItems, 0);
    QVERIFY(!fileExists(packedFilePath(w.form.paths, second)));
  }
}

void TestIndexRun::writeFailureIsShownAndEndsTheRun() {
  Window w;
  test::TempDir data;
  const Text realName = addDatabase(w.form, makeTree(data, 2, 2));
  // A folder where the entry list must go: the file cannot be written.
  test::makeDirs(entryListPath(w.form.paths, realName) + "/");
  QStringList errors;
  Dialogs::recordMessages([&errors](const QString& m) { errors << m; });
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  w.tab.btnIndex->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
  Dialogs::recordMessages(nullptr);
  QCOMPARE(errors.size(), 1);
  QVERIFY2(errors[0].contains(QStringLiteral(".dbt")), qPrintable(errors[0]));
  QVERIFY(!w.form.runState.IndexRunning && !w.form.runState.IndexWriting);
  QCOMPARE(w.tab.btnIndex->text(), QStringLiteral("Index"));
  QVERIFY(!test::child<BusyIndicator>(&w.form, "nxbsyBusyIndex1")->isRunning() &&
          !test::child<BusyIndicator>(&w.form, "nxbsyBusyIndex2")->isRunning());
}

void TestIndexRun::emptyCatalogueDoesNothing() {
  Window w;
  w.tab.btnIndex->click();
  QVERIFY(!w.form.runState.IndexRunning);
  QCOMPARE(w.tab.btnIndex->text(), QStringLiteral("Index"));
}

void TestIndexRun::scheduleTickIndexesDueDatabases() {
  Window w;
  QCOMPARE(w.tab.tmrScheduled->interval(), 5000);
  QVERIFY(w.tab.tmrScheduled->isActive());
  test::TempDir data;
  const Text due = addDatabase(w.form, makeTree(data, 1, 2), /*scheduled=*/true);
  const Text manual = addDatabase(w.form, makeTree(data, 1, 2), /*scheduled=*/false);
  // Neither is checked: the tick takes the due one all the same.
  for (const Text& name : {due, manual})
    w.form.catalogue.update(name, [](DatabaseEntry& e) { e.Active = false; });

  // No tick while a search runs.
  w.form.runState.SearchRunning = true;
  w.form.indexTab->tmrScheduledTimer();
  QVERIFY(!w.form.runState.IndexRunning);
  w.form.runState.SearchRunning = false;

  // No tick while a dialog that may change the catalogue is open: the run
  // would index a database the Delete dialog is about to remove.
  w.tab.NextGrid3->selectRow(0);
  Dialogs::setNextAnswer([&w](QDialog*) {
    w.form.indexTab->tmrScheduledTimer();
    return int(QDialog::Rejected);
  });
  w.tab.btnDelete->click();
  QVERIFY(!w.form.runState.IndexRunning);

  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  const DateTime before = nowDateTime();
  w.form.indexTab->tmrScheduledTimer();
  QVERIFY(w.form.runState.IndexRunning);
  QVERIFY(w.form.runState.ScheduledRun);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
  QVERIFY(!w.form.runState.ScheduledRun);
  const DatabaseEntry* d = w.form.catalogue.entry(due);
  const DatabaseEntry* m = w.form.catalogue.entry(manual);
  QCOMPARE(d->TotalItems, 3);
  QCOMPARE(m->TotalItems, 0);
  QVERIFY(!d->CheckDBIndexNow);
  // Due every day from 2.5 days ago: next due half a day from now.
  const DateTime next = datePart(d->StartDate) + timePart(d->StartTime);
  QVERIFY(next > before && next < before + 1);
}

// A database whose folder is gone, and one whose folder was emptied as an
// unplugged disk's mount point is: both marked in the grids with what is
// wrong; the button asks about the emptied one only, and each one passed
// over is named.
void TestIndexRun::unreachableDatabasesAreMarkedAskedAboutAndNamed() {
  Window w;
  test::TempDir data;
  const std::string emptied = makeTree(data, 1, 3);
  const std::string gone = data / "gone/";
  test::writeFile(gone + "file.txt", "x");
  const Text emptiedName = addDatabase(w.form, emptied);
  const Text goneName = addDatabase(w.form, gone);
  w.form.catalogue.update(goneName, [](DatabaseEntry& e) { e.NameDatabase = u"Gone"; });
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  w.tab.btnIndex->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
  QCOMPARE(w.form.catalogue.entry(emptiedName)->TotalItems, 4);
  std::filesystem::remove_all(emptied + "d0");
  std::filesystem::remove_all(gone);

  w.form.indexTab->catalogueLoaded();
  auto* chooser = test::child<QTableView>(&w.form, "nxtgrdSelectDBSearch");
  for (QTableView* grid : {w.tab.NextGrid3, chooser}) {
    for (int row = 0; row < 2; ++row) {
      const QModelIndex cell = grid->model()->index(row, 2);
      QVERIFY(!cell.data(Qt::DecorationRole).value<QIcon>().isNull());
      const QString tip = cell.data(Qt::ToolTipRole).toString();
      if (cell.data().toString() == QStringLiteral("Gone"))
        QVERIFY2(tip.contains(QStringLiteral("does not exist")) && tip.contains(QString::fromStdString(gone)),
                 qPrintable(tip));
      else
        QVERIFY2(tip.contains(QStringLiteral("offline")) && tip.contains(QStringLiteral("empty")), qPrintable(tip));
    }
  }

  // Declined: both are passed over, each named with why.
  QStringList asked, messages;
  Dialogs::setStandingAnswer([&asked](QDialog* d) {
    asked << static_cast<QMessageBox*>(d)->text();
    return int(QMessageBox::No);
  });
  Dialogs::recordMessages([&messages](const QString& m) { messages << m; });
  w.tab.btnIndex->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
  QCOMPARE(asked.size(), 1);
  QVERIFY2(asked[0].startsWith(QStringLiteral("\"Tree\" looks offline")) && asked[0].contains("Index it anyway?"),
           qPrintable(asked[0]));
  QCOMPARE(messages.size(), 1);
  QVERIFY2(messages[0].contains(QStringLiteral("\"Tree\" was not indexed")) &&
               messages[0].contains(QStringLiteral("\"Gone\" was not indexed")),
           qPrintable(messages[0]));
  QVERIFY2(test::child<QLabel>(&w.form, "tntpnlInfoIndex")
               ->text()
               .startsWith(QStringLiteral("Index run ended: 0 indexed, 2 not indexed, 0 folders could not be read.")),
           qPrintable(test::child<QLabel>(&w.form, "tntpnlInfoIndex")->text()));
  QCOMPARE(w.form.catalogue.entry(emptiedName)->TotalItems, 4);

  // Confirmed: the emptied folder is indexed as it is now.
  Dialogs::setStandingAnswer([](QDialog*) { return int(QMessageBox::Yes); });
  messages.clear();
  w.tab.btnIndex->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
  Dialogs::recordMessages(nullptr);
  QCOMPARE(w.form.catalogue.entry(emptiedName)->TotalItems, 0);
  QCOMPARE(messages.size(), 1);
  QVERIFY(!messages[0].contains(QStringLiteral("Tree")));
}

// A real disk (an image on a loop device) unplugged and plugged in again at
// another place while the window runs: its row turns offline and online with
// no click, and the database that asks for it is indexed at the new place.
void TestIndexRun::aDiskPluggedInWhileTheWindowRunsComesOnlineAndIsIndexed() {
  if (test::kernelLacks("ext4"))
    QSKIP("this kernel has no ext4 file system");
  if (const std::string why = test::loopDisksUnavailable("ext4"); !why.empty()) {
    if (std::getenv("CI"))
      QFAIL(("CI must have real disks: " + why).c_str());
    QSKIP(("no real disks here: " + why).c_str());
  }
  test::TempDir data;
  test::LoopDisk disk(data / "photos.img", "ext4", 64, "PHOTOS2");
  QVERIFY2(disk.unavailable().empty(), disk.unavailable().c_str());
  const std::string first = data / "media/PHOTOS2", second = data / "run/media/PHOTOS2";
  QVERIFY(disk.mount(first));
  test::writeFile(first + "/a.jpg", "a");
  Window w;
  const Text realName = addDatabase(w.form, first);
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  w.tab.btnIndex->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
  const int indexed = w.form.catalogue.entry(realName)->TotalItems;
  DatabaseOptions options;
  options.indexWhenPlugged = true;
  QVERIFY(writeDatabaseOptions(w.form.paths, realName, options).ok());
  test::writeFile(first + "/b.jpg", "b");  // comes into the catalogue with the next run only

  const auto marked = [&] { return !w.tab.NextGrid3->model()->index(0, 2).data(Qt::DecorationRole).value<QIcon>().isNull(); };
  QVERIFY(!marked());
  QVERIFY(disk.unmount());
  QTRY_VERIFY_WITH_TIMEOUT(marked(), 5000);
  QVERIFY(disk.mount(second));
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
  QCOMPARE(w.form.catalogue.entry(realName)->TotalItems, indexed + 1);
  QTRY_VERIFY_WITH_TIMEOUT(!marked(), 5000);
  // Where the disk is now, beside the folder as typed.
  const QString tip = w.tab.NextGrid3->model()->index(0, 2).data(Qt::ToolTipRole).toString();
  QVERIFY2(tip.contains(QString::fromStdString(second)) && tip.contains(QString::fromStdString(first)), qPrintable(tip));
  QCOMPARE(w.form.catalogue.entry(realName)->Include, fromUtf8(first) + u";");  // the folders stay as typed
  QVERIFY2(test::child<QLabel>(&w.form, "tntpnlInfoIndex")->text().startsWith(QStringLiteral("Index run ended: 1 indexed")),
           qPrintable(test::child<QLabel>(&w.form, "tntpnlInfoIndex")->text()));

  // How big the disk was at its last index, and the views of its index
  // list it where it is now (the folders stay as typed in the catalogue).
  QVERIFY(!w.tab.NextGrid3->model()->index(0, CatalogueTableModel::ColDiskTotal).data().toString().isEmpty());
  w.tab.NextGrid3->selectRow(0);
  test::child<QMenu>(&w.form, "popIndexRows")->findChild<QAction*>(QStringLiteral("actDiskOverview"))->trigger();
  DiskOverviewForm* overview = w.form.analysis->overviewForm();
  QTRY_VERIFY_WITH_TIMEOUT(overview->database() != nullptr, 10000);
  QCOMPARE(overview->database()->roots, std::vector<Text>{fromUtf8(second) + u"/"});
  QCOMPARE(overview->database()->index.folders().pathAt(0), fromUtf8(second) + u"/");
  const QString disks = test::child<QLabel>(overview, "overviewDisks")->text();
  QVERIFY2(disks.startsWith(QStringLiteral("Disk PHOTOS2 (ext4): ")), qPrintable(disks));
}

QTEST_MAIN(TestIndexRun)
#include "tst_indexrun.moc"
