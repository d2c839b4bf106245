// Start-up, first run, settings kept across a restart, close, single instance.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QToolButton>
#include <QScrollBar>
#include <QtTest>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueTableModel.h"
#include "catalogue/FixedDrives.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexTab.h"
#include "catalogue/ProgramLock.h"
#include "core/TextFile.h"
#include "indexing/IndexRun.h"
#include "settings/AppSettings.h"
#include "settings/BootForm.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/ChooserTableModel.h"
#include "search/SearchTab.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/MainForm.h"
#include "ui/Dialogs.h"
#include "ui/SingleInstance.h"
#include "ui/TrayIcon.h"
#include "ui/UiText.h"

using namespace mrv;

namespace {

std::string makeTree(const std::string& root, int files) {
  test::makeDirs(root + "sub/");
  for (int i = 0; i < files; ++i)
    test::writeFile(root + "sub/f" + std::to_string(i), "data");
  return root;
}

Text addDatabase(TMainForm& form, const std::string& include, const char16_t* title = u"Tree") {
  DatabaseSettings s;
  s.title = title;
  s.include = fromUtf8(include) + u";";
  s.startDate = s.startTime = nowDateTime();
  Text realName;
  if (!createDatabase(form.paths, form.catalogue, s, &realName).ok())
    qFatal("cannot create the database");
  return realName;
}

bool indexAll(TMainForm& form) {
  QSignalSpy finished(form.indexTab->indexRun(), &IndexRun::finished);
  test::child<QToolButton>(&form, "btnIndex")->click();
  return finished.wait(20000) || finished.count() > 0;
}

}  // namespace

class TestLifecycle : public QObject {
  Q_OBJECT
private slots:
  void init() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }
  void cleanup() {
    Dialogs::resetAnswers();
  }

  void closeRemovesUnpackedFilesAndRestartUnpacks();
  void closeWhileIndexingStopsTheRunFirst();
  void damagedPackIsToldInTheInformationLine();
  void settingsRestoreGridsAndWindow();
  void settingsConversionErrorIsReported();
  void firstStartIsCentredAndThePlaceComesBackExactly();
  void firstRunOffersAndIndexesTheDisks();
  void declinedOfferReturnsAtTheNextShow();
  void closeGoesToTheTrayWhenAsked();
  void aWindowThatEndedInTheTrayStartsThere();
  void secondInstanceHandsOverAndEnds();
  void theFirstStartsDatabaseListFitsItsPanel();
};

void TestLifecycle::closeRemovesUnpackedFilesAndRestartUnpacks() {
  test::TempDir home, data;
  Text realName;
  {
    TMainForm form(AppPaths::forFolder(home.path()));
    form.startUp();
    realName = addDatabase(form, makeTree(data.path(), 3));
    QVERIFY(indexAll(form));
    QVERIFY(fileExists(entryListPath(form.paths, realName)));
    // `mrv` sees the program running on this folder until it closes.
    QVERIFY(desktopProgramRunning(form.paths));
    QVERIFY(form.close());
    QVERIFY(!desktopProgramRunning(form.paths));
    QVERIFY(!fileExists(entryListPath(form.paths, realName)));
    QVERIFY(!fileExists(folderTablePath(form.paths, realName)));
    QVERIFY(fileExists(packedFilePath(form.paths, realName)));
    QVERIFY(fileExists(home / "ini/MRV.INI"));
  }
  // What a killed run or import left goes at the next start.
  test::writeFile(home / "databases/Databases.ini.tmp4711", "half");
  test::writeFile(home / "$tmp/unpacked.dbt", "half");
  TMainForm again(AppPaths::forFolder(home.path()));
  again.startUp();
  QVERIFY(!fileExists(home / "databases/Databases.ini.tmp4711"));
  QVERIFY(!folderExists(home / "$tmp"));
  QCOMPARE(again.catalogue.size(), 1);
  QCOMPARE(again.chooser.size(), 1);
  // The index files are unpacked behind the window; a search started at
  // once waits for them and lists every entry.
  test::child<QComboBox>(&again, "nxCbbSearch")->setEditText(QStringLiteral("*"));
  test::child<QPushButton>(&again, "BitBttnSearch")->click();
  again.searchTab->waitForSearch();
  QCOMPARE(again.searchTab->results()->model()->rowCount(), again.catalogue.at(0).TotalItems);
  QVERIFY(again.catalogue.at(0).TotalItems >= 4);
  QVERIFY(fileExists(entryListPath(again.paths, realName)));
  QVERIFY(fileExists(folderTablePath(again.paths, realName)));
}

void TestLifecycle::damagedPackIsToldInTheInformationLine() {
  test::TempDir home, data;
  {
    TMainForm form(AppPaths::forFolder(home.path()));
    form.startUp();
    const Text realName = addDatabase(form, makeTree(data.path(), 2), u"Shelf disk");
    QVERIFY(indexAll(form));
    QVERIFY(form.close());
    test::writeFile(packedFilePath(form.paths, realName), "no archive");
  }
  // No question stops the start: the window comes up and says which
  // database cannot be searched, and why.
  QStringList messages;
  Dialogs::recordMessages([&messages](const QString& text) { messages.append(text); });
  TMainForm again(AppPaths::forFolder(home.path()));
  again.startUp();
  QLabel* info = test::child<QLabel>(&again, "tntpnlPanelInfo");
  QTRY_VERIFY(info->text().contains(QStringLiteral("\"Shelf disk\"")));
  QCOMPARE(messages, QStringList());
  Dialogs::recordMessages({});
}

void TestLifecycle::closeWhileIndexingStopsTheRunFirst() {
  test::TempDir home, data;
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  test::IndexTabParts tab(&form);
  const Text realName = addDatabase(form, makeTree(data.path(), 2000));
  QSignalSpy panels(form.indexTab->indexRun(), &IndexRun::panelShown);
  tab.btnIndex->click();
  // Close once the walk of the database has begun.
  QTRY_VERIFY_WITH_TIMEOUT(!panels.isEmpty(), 20000);
  QVERIFY(form.close());
  QVERIFY(!form.runState.IndexRunning);
  // The stopped database was finished and packed before the unpacked files went.
  QVERIFY(fileExists(packedFilePath(form.paths, realName)));
  QVERIFY(!fileExists(entryListPath(form.paths, realName)));
  QVERIFY(fileExists(home / "ini/MRV.INI"));
}

void TestLifecycle::settingsRestoreGridsAndWindow() {
  test::TempDir home;
  using C = CatalogueTableModel;
  {
    TMainForm form(AppPaths::forFolder(home.path()));
    form.startUp();
    test::IndexTabParts tab(&form);
    addDatabase(form, "/a/", u"First");
    addDatabase(form, "/b/", u"Second");
    addDatabase(form, "/c/", u"Third");
    form.setGeometry(40, 30, 900, 640);
    tab.NextGrid3->setColumnWidth(C::ColDatabase, 177);
    tab.NextGrid3->setColumnWidth(C::ColLastUpdate, 133);
    QHeaderView* header = tab.NextGrid3->horizontalHeader();
    header->moveSection(header->visualIndex(C::ColItems), header->visualIndex(C::ColDatabase));
    tab.MenuHeaderIndex->findChild<QAction*>(QStringLiteral("ExcludedFolders1"))->trigger();
    QAbstractItemModel* rows = tab.NextGrid3->model();
    rows->setData(rows->index(1, C::ColCheck), Qt::Unchecked, Qt::CheckStateRole);
    test::SearchTabParts search(&form);
    search.jvntscpspltrSpliterNextGrid->setCollapsed(true);
    search.nxtgrdResult->setColumnWidth(2, 211);
    search.MenuHeaderResults->findChild<QAction*>(QStringLiteral("Folder1"))->trigger();
    QVERIFY(form.close());
  }
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  test::IndexTabParts tab(&form);
  QCOMPARE(tab.NextGrid3->columnWidth(C::ColDatabase), 177);
  QCOMPARE(tab.NextGrid3->columnWidth(C::ColLastUpdate), 133);
  QHeaderView* header = tab.NextGrid3->horizontalHeader();
  QVERIFY(header->visualIndex(C::ColItems) < header->visualIndex(C::ColDatabase));
  QVERIFY(tab.NextGrid3->isColumnHidden(C::ColExclude));
  QVERIFY(!tab.MenuHeaderIndex->findChild<QAction*>(QStringLiteral("ExcludedFolders1"))->isChecked());
  QVERIFY(form.catalogue.at(0).Active);
  QVERIFY(!form.catalogue.at(1).Active);
  QVERIFY(form.catalogue.at(2).Active);
  test::SearchTabParts search(&form);
  QVERIFY(search.jvntscpspltrSpliterNextGrid->isCollapsed());
  QCOMPARE(search.nxtgrdResult->columnWidth(2), 211);
  QVERIFY(search.nxtgrdResult->isColumnHidden(3));
  QVERIFY(!search.MenuHeaderResults->findChild<QAction*>(QStringLiteral("Folder1"))->isChecked());
  QCOMPARE(form.size(), QSize(900, 640));
  QCOMPARE(form.settings->ExitState, Text(u"wsNormal"));
}

void TestLifecycle::settingsConversionErrorIsReported() {
  test::TempDir home;
  Lines ini = {u";Morvane INI", u"00000040:900", u"00000050:wide", u"00000060:10"};
  test::makeDirs(home / "ini/");
  QVERIFY(writeTextLines(home / "ini/MRV.INI", ini).ok());
  QStringList errors;
  Dialogs::recordMessages([&errors](const QString& m) { errors << m; });
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  QCOMPARE(errors.size(), 1);
  QVERIFY2(errors[0].contains(QStringLiteral("MRV.INI")), qPrintable(errors[0]));
  QCOMPARE(form.settings->Bounds.width, 900);
  QCOMPARE(form.settings->Bounds.top, 0);  // not read after the bad line
}

void TestLifecycle::firstRunOffersAndIndexesTheDisks() {
  test::TempDir home, disk;
  makeTree(disk.path(), 2);
  QStringList seen;
  Dialogs::setStandingAnswer([&seen](QDialog* d) {
    seen << d->objectName();
    d->findChild<QPushButton*>(QStringLiteral("btn1"))->click();  // "Yes"
    return d->result();
  });
  TMainForm form(AppPaths::forFolder(home.path()));
  form.fixedDrives = [&disk] { return QStringList{QString::fromStdString(disk.path())}; };
  form.startUp();
  QSignalSpy finished(form.indexTab->indexRun(), &IndexRun::finished);
  form.show();
  QTRY_COMPARE(seen, QStringList{QStringLiteral("BootForm")});
  QVERIFY(form.BootForm->WelcomeAccepted);
  QCOMPARE(form.catalogue.size(), 1);
  const DatabaseEntry& e = form.catalogue.at(0);
  QCOMPARE(qs(e.Include), QString::fromStdString(disk.path()) + QStringLiteral(";"));
  QVERIFY(qs(e.NameDatabase).startsWith(QStringLiteral("( ")));
  QVERIFY(e.ScheduledDB && e.Every == 12 && e.TimeEvery == EveryHour && !e.UpdateDB);
  // The run's progress is in sight: the Index tab with its panels.
  QCOMPARE(form.TntPageControl1->currentWidget(), form.tntTabIndex);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
  QCOMPARE(form.catalogue.at(0).TotalItems, 3);
  QCOMPARE(form.chooser.size(), 1);
  // With a database in place the offer is not made again.
  form.hide();
  form.show();
  QTest::qWait(10);
  QCOMPARE(seen.size(), 1);
}

void TestLifecycle::declinedOfferReturnsAtTheNextShow() {
  test::TempDir home;
  int offers = 0;
  QList<QStringList> languages;  // the list's entries at each offer
  Dialogs::setStandingAnswer([&offers, &languages](QDialog* d) {
    ++offers;
    auto* list = d->findChild<QComboBox*>(QStringLiteral("CbbLang"));
    languages.append(QStringList());
    for (int i = 0; i < list->count(); ++i)
      languages.last() << list->itemText(i);
    d->findChild<QPushButton*>(QStringLiteral("btn2"))->click();  // "No"
    return d->result();
  });
  TMainForm form(AppPaths::forFolder(home.path()));
  test::makeDirs(form.paths.lang);
  test::writeFile(form.paths.lang + "Testish.lng", "\xff\xfe" + test::utf16le("01000000=\"Suchen\"\r\n"));
  form.startUp();
  form.show();
  QTRY_COMPARE(offers, 1);
  QVERIFY(!form.BootForm->WelcomeAccepted);
  QCOMPARE(form.catalogue.size(), 0);
  QVERIFY(!fileExists(catalogueFilePath(form.paths)));
  form.hide();
  form.show();
  QTRY_COMPARE(offers, 2);
  // Each offer lists every language once, after the first entry.
  QVERIFY(languages.at(0).contains(QStringLiteral("Testish")));
  QCOMPARE(languages.at(0).first(), QStringLiteral("Select Your Language"));
  QStringList once = languages.at(0);
  QCOMPARE(once.removeDuplicates(), qsizetype(0));
  QCOMPARE(languages.at(1), languages.at(0));
}

// A window started with "Minimize to Tray" on and shown, on a desktop with
// or without a tray.
struct TrayWindow {
  test::TempDir home;
  TMainForm form{AppPaths::forFolder(home.path())};
  explicit TrayWindow(bool trayAvailable) {
    form.tray->setAvailable(trayAvailable);
    form.startUp();
    form.settings->MinimizeToTray = true;
    form.show();
  }
};

void TestLifecycle::closeGoesToTheTrayWhenAsked() {
  {
    TrayWindow w(true);
    TMainForm& form = w.form;
    const test::TempDir& home = w.home;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto menuItem = [&form](const char* name) { return form.findChild<QAction*>(QLatin1String(name)); };
    auto* icon = form.findChild<QSystemTrayIcon*>(QStringLiteral("CoolTrayIcon"));
    QVERIFY(icon && menuItem("HideMorvane1") && menuItem("tntmntmPopupMenuMinimize") && menuItem("Exit1"));
    QVERIFY(!form.close());
    QVERIFY(form.isHidden() && form.HiddenInTray);
    QVERIFY(icon->isVisible());
    QVERIFY(!fileExists(home / "ini/MRV.INI"));
    // A click on the icon brings it back; "Hide Morvane" sends it away again.
    emit icon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(form.isVisible() && !form.HiddenInTray);
    menuItem("HideMorvane1")->trigger();
    QVERIFY(form.isHidden() && form.HiddenInTray);
    menuItem("tntmntmPopupMenuMinimize")->trigger();
    QVERIFY(form.isVisible() && !form.HiddenInTray);
    // Minimising goes to the tray too.
    form.showMinimized();
    QTRY_VERIFY(form.isHidden() && form.HiddenInTray);
    // "Exit" while hidden ends the program (a hidden window's close ends no
    // event loop by itself) and writes the settings.
    QSignalSpy ended(&form, &TMainForm::ended);
    menuItem("Exit1")->trigger();
    QVERIFY(!form.runState.HideOnClose);
    QCOMPARE(ended.count(), 1);
    QVERIFY(fileExists(home / "ini/MRV.INI"));
  }
  {
    // SIGTERM while hidden in the tray ends it too.
    TrayWindow w(true);
    TMainForm& form = w.form;
    const test::TempDir& home = w.home;
    QVERIFY(form.hideToTray());
    QSignalSpy ended(&form, &TMainForm::ended);
    form.terminate();
    QCOMPARE(ended.count(), 1);
    QVERIFY(fileExists(home / "ini/MRV.INI"));
  }
  {
    // A shutdown closes for real.
    TrayWindow w(true);
    TMainForm& form = w.form;
    const test::TempDir& home = w.home;
    form.runState.ShutdownPending = true;
    QVERIFY(form.close());
    QVERIFY(fileExists(home / "ini/MRV.INI"));
  }
  {
    // No tray on this desktop: the close goes ahead, the window cannot vanish.
    TrayWindow w(false);
    TMainForm& form = w.form;
    const test::TempDir& home = w.home;
    QVERIFY(form.close());
    QVERIFY(fileExists(home / "ini/MRV.INI"));
  }
}

void TestLifecycle::aWindowThatEndedInTheTrayStartsThere() {
  test::TempDir home;
  const auto icon = [](TMainForm& form) { return form.findChild<QSystemTrayIcon*>(QStringLiteral("CoolTrayIcon")); };
  {
    // Maximised, then hidden in the tray, then ended from the tray.
    TMainForm form(AppPaths::forFolder(home.path()));
    form.tray->setAvailable(true);
    form.startUp();
    form.showAtStart();
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    QVERIFY(form.hideToTray());
    form.exitFromTray();
  }
  const std::string ini = test::readFile(home / "ini/MRV.INI");
  QVERIFY(ini.find(test::utf16le("00000030:wsMinimized\r\n")) != std::string::npos);
  QVERIFY(ini.find(test::utf16le("00000035:wsMaximized\r\n")) != std::string::npos);
  {
    // With a tray: only the icon, no window; its click shows the window
    // maximised.
    TMainForm form(AppPaths::forFolder(home.path()));
    form.tray->setAvailable(true);
    form.startUp();
    form.showAtStart();
    QVERIFY(!form.isVisible() && form.HiddenInTray);
    QVERIFY(icon(form)->isVisible());
    emit icon(form)->activated(QSystemTrayIcon::Trigger);
    QVERIFY(form.isVisible() && !form.HiddenInTray);
    QTRY_VERIFY(form.isMaximized());
    // Hidden again without having been shown otherwise, it is still kept
    // as maximised.
    QVERIFY(form.hideToTray());
    form.exitFromTray();
  }
  QVERIFY(test::readFile(home / "ini/MRV.INI").find(test::utf16le("00000035:wsMaximized\r\n")) != std::string::npos);
  {
    // No tray on this desktop: the window starts as it was, maximised.
    TMainForm form(AppPaths::forFolder(home.path()));
    form.tray->setAvailable(false);
    form.startUp();
    form.showAtStart();
    QVERIFY(form.isVisible() && !form.HiddenInTray);
    QVERIFY(!form.isMinimized());
    QTRY_VERIFY(form.isMaximized());
    QVERIFY(!icon(form)->isVisible());
  }
}

void TestLifecycle::secondInstanceHandsOverAndEnds() {
  const QString name = QStringLiteral("morvane-test-%1").arg(QCoreApplication::applicationPid());
  test::TempDir home;
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  {
    SingleInstance nobody(name);
    QVERIFY(!nobody.handOver({QStringLiteral("morvane")}));
  }
  SingleInstance first(name);
  QVERIFY(first.listen());
  connect(&first, &SingleInstance::activated, &form, &TMainForm::trayClicked);
  QSignalSpy activated(&first, &SingleInstance::activated);
  QVERIFY(form.isHidden());
  SingleInstance second(name);
  QVERIFY(second.handOver({QStringLiteral("morvane"), QStringLiteral("--ignored")}));
  QTRY_COMPARE(activated.count(), 1);
  QVERIFY(form.isVisible());

  // Hidden in the tray after ending maximised: a second start brings it back
  // as a click on the icon does, maximised.
  form.hide();
  form.HiddenInTray = true;
  form.settings->RestoreState = u"wsMaximized";
  SingleInstance third(name);
  QVERIFY(third.handOver({QStringLiteral("morvane")}));
  QTRY_COMPARE(activated.count(), 2);
  QVERIFY(form.isVisible() && !form.HiddenInTray);
  QVERIFY(form.windowState() & Qt::WindowMaximized);
  QVERIFY(form.settings->RestoreState.empty());
}

// The first start opens at a comfortable size, centred; after that the
// window comes back where it was, through a frame that stands around it
// (the offscreen platform draws one), start after start.
void TestLifecycle::firstStartIsCentredAndThePlaceComesBackExactly() {
  test::TempDir home;
  QRect placed;
  for (int start = 0; start < 4; ++start) {
    TMainForm form(AppPaths::forFolder(home.path()));
    form.startUp();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (start == 0) {
      const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      const QSize size = QSize(1100, 720).boundedTo(screen.size() * 0.9).expandedTo(form.minimumSize());
      QCOMPARE(form.size(), size);
      QCOMPARE(form.geometry().center(), screen.center());
      form.setGeometry(123, 87, 901, 641);
      QTRY_COMPARE(form.geometry(), QRect(123, 87, 901, 641));
      QVERIFY(form.frameGeometry() != form.geometry());
      placed = form.geometry();
    } else {
      QCOMPARE(form.geometry(), placed);
    }
    QVERIFY(form.close());
  }
}

// At the first start the database list fits its panel: no date pressing the
// item counts against the edge behind a scroll bar. Shown through its menu,
// the date stays after a restart.
void TestLifecycle::theFirstStartsDatabaseListFitsItsPanel() {
  test::TempDir home;
  const auto dateHidden = [](TMainForm& form) {
    return test::child<QTableView>(&form, "nxtgrdSelectDBSearch")->isColumnHidden(ChooserTableModel::ColLastUpdate);
  };
  {
    TMainForm form(AppPaths::forFolder(home.path()));
    form.startUp();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* grid = test::child<QTableView>(&form, "nxtgrdSelectDBSearch");
    QVERIFY(dateHidden(form));
    QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
    auto* date = test::child<QMenu>(&form, "popSelectDB")->findChild<QAction*>(QStringLiteral("Date1"));
    QVERIFY(date && !date->isChecked());
    date->trigger();
    QVERIFY(!dateHidden(form));
    QVERIFY(form.close());
  }
  TMainForm again(AppPaths::forFolder(home.path()));
  again.startUp();
  QVERIFY(!dateHidden(again));
}

QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
