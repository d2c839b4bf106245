// The Index tab's catalogue grid and the database dialogs.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueTableModel.h"
#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/FixedDrives.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexTab.h"
#include "catalogue/NewForm.h"
#include "catalogue/OfflineMarks.h"
#include "catalogue/DatabaseOptions.h"
#include "core/Format.h"
#include "core/TextFile.h"
#include "indexing/VolumeRecord.h"
#include "indexing/StopIndexForm.h"
#include "settings/AppSettings.h"
#include "settings/InterfaceTexts.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

using namespace mrv;

namespace {

// Bundles one isolated program window for a test: a temporary home folder, a main form whose paths
// point into it, and handles to the Index tab's widgets. Members are built in declaration order,
// so `home` exists before `form` reads its path and is destroyed after the form.
struct Window {
  test::TempDir home;
  TMainForm form{AppPaths::forFolder(home.path())};
  test::IndexTabParts tab{&form};
};

// Looks up a descendant widget of type W by object name. It warns and returns null when none
// matches; callers dereference the result directly, so the warning names the widget the lookup
// missed.
template <class W>
W* child(QWidget* parent, const char* name) {
  auto* w = parent->findChild<W*>(QLatin1String(name));
  if (!w)
    qWarning("no widget %s", name);
  return w;
}

// Fills the create or edit dialog as a user types, then presses "Ok".
struct Typing {
  // `every` defaults to "12", so a test that leaves it unset types 12, which
  // createThroughTheDialog reads back as `Every == 12`.
  QString title, include, exclude, every = QStringLiteral("12");
};
// Each line edit is cleared before typing because the edit dialog opens showing the database's
// stored values. Exclude goes through `setPlainText`, not keystrokes. The result is read after
// pressing `TntButton3`, so it is whatever the dialog decided after checking the fields; for bad
// input it stays Rejected.
int typeAndOk(QDialog* dialog, const Typing& t) {
  auto* title = child<QLineEdit>(dialog, "TntEdit1");
  title->clear();
  QTest::keyClicks(title, t.title);
  auto* include = child<QLineEdit>(dialog, "TntEdit2");
  include->clear();
  QTest::keyClicks(include, t.include);
  child<QPlainTextEdit>(dialog, "TntMemo1")->setPlainText(t.exclude);
  auto* every = child<QLineEdit>(dialog, "TntEdit4");
  every->clear();
  QTest::keyClicks(every, t.every);
  child<QPushButton>(dialog, "TntButton3")->click();
  return dialog->result();
}

// Start date and start time both take the same current moment; the other settings keep their
// defaults.
DatabaseSettings settingsFor(const char16_t* title, const char16_t* include) {
  DatabaseSettings s;
  s.title = title;
  s.include = include;
  s.startDate = s.startTime = nowDateTime();
  return s;
}

// Builds an indexing result with a fixed database size and time text. The last update, start date
// and start time all equal `when`.
IndexFinish finishWith(int32_t items, DateTime when) {
  IndexFinish f;
  f.totalItems = items;
  f.sizeDatabase = 5000;
  f.timeIndex = u"01s ";
  f.lastUpdate = f.startDate = f.startTime = when;
  return f;
}

// A file that cannot be read gives a warning and an empty list, not an abort.
Lines fileLines(const std::string& path) {
  Lines lines;
  if (!readTextLines(path, lines).ok())
    qWarning("cannot read %s", path.c_str());
  return lines;
}

// The size text is `sizeText(size)` only for a positive size; zero or a negative size shows "0".
DatabaseEntry entry(const char16_t* title, int64_t size, const char16_t* time, Text realName) {
  DatabaseEntry e;
  e.NameDatabase = title;
  e.SizeDatabase = size;
  e.SizeText = size > 0 ? sizeText(size) : u"0";
  e.TimeIndex = time;
  e.RealName = std::move(realName);
  return e;
}

// Reads titles through the view's model, which is the sorting model, so the list follows the
// grid's current sort order rather than catalogue order.
QStringList titlesInView(QTableView* grid) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    out << grid->model()->index(r, CatalogueTableModel::ColDatabase).data().toString();
  return out;
}

}  // namespace

class TestCatalogue : public QObject {
  Q_OBJECT
private slots:
  // Gives every dialog a default answer of 0, so a dialog a test does not expect returns 0 from
  // its handler instead of opening.
  void init() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }
  // Drops any answers, folders or message recorders a test installed, so they cannot carry into
  // the next test.
  void cleanup() { Dialogs::resetAnswers(); }

  void createThroughTheDialog();
  void badEveryWritesNothing();
  void damagedCatalogueRefusedOrMended();
  void includeBrowseProposesATitle();
  void editKeepsIdentityAndCounts();
  void diskOptionsKeptBesideTheCatalogue();
  void deleteRemovesRowChooserRowAndFiles();
  void editAndDeleteRefusedWhileARunIsInProgress();
  void modelsPassTheTester();
  void customSortOrders();
  void durationTextsReadBack();
  void headerMenuHidesColumnsAndWidthReset();
  void captionsShowWholeInEveryLanguage();
  void fixedDrivesFromMountInfo();
};

void TestCatalogue::createThroughTheDialog() {
  Window w;
  QStringList seen;
  // Records each dialog's object name so the test can prove that "Add" opened only the
  // new-database dialog.
  Dialogs::setStandingAnswer([&seen](QDialog* d) {
    seen << d->objectName();
    // The padded title checks trimming ("  Photos  " is stored as "Photos"). The two-line exclude
    // checks that the memo's lines are joined.
    return typeAndOk(d, {.title = QStringLiteral("  Photos  "), .include = QStringLiteral("/srv/photos/;"),
                         .exclude = QStringLiteral("/srv/photos/tmp/;\n/srv/photos/old/;")});
  });
  w.tab.btnAdd->click();
  QCOMPARE(seen, QStringList{QStringLiteral("NewForm")});
  QCOMPARE(w.tab.NewForm->windowTitle(), QStringLiteral("New"));
  QCOMPARE(w.tab.NextGrid3->model()->rowCount(), 1);
  const DatabaseEntry& e = w.form.catalogue.at(0);
  QCOMPARE(qs(e.NameDatabase), QStringLiteral("Photos"));
  // The newline between the memo's lines is dropped: "/srv/photos/tmp/;\n/srv/photos/old/;"
  // becomes "/srv/photos/tmp/;/srv/photos/old/;".
  QCOMPARE(qs(e.Exclude), QStringLiteral("/srv/photos/tmp/;/srv/photos/old/;"));
  QVERIFY(e.Active && e.UpdateDB && e.TotalItems == 0);
  QCOMPARE(e.Every, 12);

  const Lines lines = fileLines(catalogueFilePath(w.form.paths));
  // A catalogue holding one database is 19 lines long. Keys are right-aligned up to the colon, as
  // the padded "   NameDatabase:" and "       RealName:" show.
  QCOMPARE(lines.size(), size_t(19));
  QCOMPARE(qs(lines[1]), QStringLiteral("NumberDatabases:1"));
  QCOMPARE(qs(lines[4]), QStringLiteral("   NameDatabase:Photos"));
  QCOMPARE(qs(lines[17]), QStringLiteral("       RealName:") + qs(e.RealName));
  // A new database is listed in the chooser only once it has items.
  QCOMPARE(w.form.chooser.size(), 0);

  // Folders typed relative to the home folder or the working folder are
  // stored absolute.
  Dialogs::setStandingAnswer([](QDialog* d) {
    // "~/Music" must expand against the home folder and gain a trailing slash. The relative
    // "tmp/;" must resolve against the working folder.
    return typeAndOk(d, {.title = QStringLiteral("Home"), .include = QStringLiteral("~/Music;/srv/x/;"),
                         .exclude = QStringLiteral("tmp/;")});
  });
  w.tab.btnAdd->click();
  // For a home of "/home/u", the stored include reads "/home/u/Music/;/srv/x/;". The already
  // absolute "/srv/x/;" is unchanged.
  QCOMPARE(qs(w.form.catalogue.at(1).Include), QDir::homePath() + QStringLiteral("/Music/;/srv/x/;"));
  QCOMPARE(qs(w.form.catalogue.at(1).Exclude), QDir::currentPath() + QStringLiteral("/tmp/;"));
}

// "Fingerprint file contents" and "Index when its disk is plugged in" go to
// the database's options file, never to the catalogue file, and the edit
// dialog shows and changes them.
void TestCatalogue::diskOptionsKeptBesideTheCatalogue() {
  Window w;
  bool shownChecked = true;
  // On creation the handler records whether either box starts checked, then checks only
  // "fingerprints" before pressing Ok.
  Dialogs::setStandingAnswer([&shownChecked](QDialog* d) {
    QCheckBox* fingerprints = child<QCheckBox>(d, "chkFingerprints");
    shownChecked = fingerprints->isChecked() || child<QCheckBox>(d, "chkIndexWhenPlugged")->isChecked();
    fingerprints->setChecked(true);
    return typeAndOk(d, {.title = QStringLiteral("Photos"), .include = QStringLiteral("/p/;"), .exclude = QString()});
  });
  w.tab.btnAdd->click();
  QVERIFY2(!shownChecked, "a new database starts with both off");
  QCOMPARE(w.form.catalogue.size(), 1);
  const Text realName = w.form.catalogue.at(0).RealName;
  DatabaseOptions stored = readDatabaseOptions(w.form.paths, realName);
  QVERIFY(stored.fingerprints);
  QVERIFY(!stored.indexWhenPlugged);
  // Searches the catalogue's raw bytes for the UTF-16LE form of "ingerprint". Leaving off the
  // first letter matches both "Fingerprint" and "fingerprint".
  QVERIFY(test::readFile(catalogueFilePath(w.form.paths)).find(test::utf16le("ingerprint")) == std::string::npos);

  // An unknown key is written into the options file before editing, so the rewrite that follows
  // can be checked for keeping it.
  stored.unknown = {{u"LaterOption", u"1"}};
  QVERIFY(writeDatabaseOptions(w.form.paths, realName, stored).ok());
  // Edit acts on the selected row, so row 0 is selected first.
  w.tab.NextGrid3->selectRow(0);
  // This handler does not use typeAndOk. It leaves the text fields as the dialog filled them and
  // flips only the two check boxes.
  Dialogs::setStandingAnswer([&shownChecked](QDialog* d) {
    shownChecked = child<QCheckBox>(d, "chkFingerprints")->isChecked();
    child<QCheckBox>(d, "chkFingerprints")->setChecked(false);
    child<QCheckBox>(d, "chkIndexWhenPlugged")->setChecked(true);
    child<QPushButton>(d, "TntButton3")->click();
    return d->result();
  });
  w.tab.btnEdit->click();
  QVERIFY2(shownChecked, "the edit dialog shows the stored options");
  stored = readDatabaseOptions(w.form.paths, realName);
  QVERIFY(!stored.fingerprints);
  QVERIFY(stored.indexWhenPlugged);
  QCOMPARE(stored.unknown.size(), size_t{1});  // what a newer version wrote stays
}

// A catalogue file the writers refuse is refused by the dialogs with their
// message; one they can mend is mended, and that is told once.
void TestCatalogue::damagedCatalogueRefusedOrMended() {
  Window w;
  Text first, second;
  // Both databases are created directly, not through a dialog, so the only dialog traffic comes
  // from the clicks below.
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"First", u"/a/;"), &first).ok());
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"Second", u"/b/;"), &second).ok());
  const std::string file = catalogueFilePath(w.form.paths);
  Lines lines = fileLines(file);
  // The count line now claims 5 databases while the file holds 2. The next write has to mend this,
  // keeping a ".bak" copy and saying so in exactly one message.
  lines[1] = u"NumberDatabases:5";
  QVERIFY(writeTextLines(file, lines).ok());
  QStringList messages;
  Dialogs::recordMessages([&](const QString& m) { messages << m; });
  Dialogs::setStandingAnswer([](QDialog* d) {
    return typeAndOk(d, {.title = QStringLiteral("Third"), .include = QStringLiteral("/c/;"), .exclude = QString()});
  });
  // The standing answer from above adds "Third", so the mended count is the 2 existing entries
  // plus 1, which is 3.
  w.tab.btnAdd->click();
  QCOMPARE(messages.size(), 1);
  QVERIFY2(messages[0].contains(QStringLiteral("Databases.ini.bak")), qPrintable(messages[0]));
  QVERIFY(fileExists(file + ".bak"));
  QCOMPARE(qs(fileLines(file)[1]), QStringLiteral("NumberDatabases:3"));
  QCOMPARE(w.form.catalogue.size(), 3);

  // Two entries with one RealName: no dialog writes, and each says why.
  lines = fileLines(file);
  // Index 33 lies 16 lines after the first RealName line at 17, so the second entry's RealName is
  // overwritten with the first's. Two entries then share one RealName.
  lines[17 + 16] = lines[17];
  QVERIFY(writeTextLines(file, lines).ok());
  // Takes a byte snapshot, so the final comparison proves that none of the three dialogs wrote
  // anything.
  const std::string before = test::readFile(file);
  messages.clear();
  // "Add" still uses the handler that types "Third"; only the edit and delete clicks below get the
  // new handler.
  w.tab.btnAdd->click();
  w.tab.NextGrid3->selectRow(0);
  // Delete is confirmed with `TntButton2` and edit with `TntButton3`, so each dialog really tries
  // to write.
  Dialogs::setStandingAnswer([](QDialog* d) {
    if (d->objectName() == QLatin1String("DeleteForm"))
      child<QPushButton>(d, "TntButton2")->click();
    else
      child<QPushButton>(d, "TntButton3")->click();
    return d->result();
  });
  w.tab.btnEdit->click();
  w.tab.btnDelete->click();
  Dialogs::recordMessages(nullptr);
  // Expects one refusal message each from add, edit and delete.
  QCOMPARE(messages.size(), 3);
  for (const QString& m : messages)
    QVERIFY2(m.contains(QStringLiteral("Nothing was changed")), qPrintable(m));
  QCOMPARE(test::readFile(file), before);
}

void TestCatalogue::badEveryWritesNothing() {
  Window w;
  TNewForm* dialog = nullptr;
  // Checks an empty value, a non-digit value and zero in turn; each must be refused.
  for (const char* every : {"", "abc", "0"}) {
    // Captures `dialog` by reference so each iteration can inspect the dialog instance that this
    // click opened.
    Dialogs::setStandingAnswer([&](QDialog* d) {
      dialog = qobject_cast<TNewForm*>(d);
      return typeAndOk(d, {.title = QStringLiteral("T"), .include = QStringLiteral("/x/;"),
                           .exclude = QString(), .every = QString::fromLatin1(every)});
    });
    w.tab.btnAdd->click();
    QVERIFY2(dialog && dialog->result() == QDialog::Rejected, every);
    QVERIFY2(dialog->everyMarkedInvalid(), every);
    QCOMPARE(w.form.catalogue.size(), 0);
    // Refusal must happen before any write: the catalogue file is not even created.
    QVERIFY(!fileExists(catalogueFilePath(w.form.paths)));
  }
  // "Every" is a whole-number box: what is not a digit is not taken.
  auto* every = child<QLineEdit>(w.tab.NewForm, "TntEdit4");
  every->clear();
  // Only the digits are accepted: typing "a1.5-b" leaves "15".
  QTest::keyClicks(every, QStringLiteral("a1.5-b"));
  QCOMPARE(every->text(), QStringLiteral("15"));
  // An empty title or include (blanks count as empty) is marked as "Every"
  // is; typing in the field takes the mark away.
  struct Empty {
    const char* title;
    const char* include;
    bool titleMarked, includeMarked;
  };
  // Each case leaves the title, the include or both empty, or blank only. The expected marks match
  // the empty fields.
  for (const Empty& c : {Empty{.title = "", .include = "/x/;", .titleMarked = true, .includeMarked = false},
                         Empty{.title = "T", .include = "  ", .titleMarked = false, .includeMarked = true},
                         Empty{.title = " ", .include = "", .titleMarked = true, .includeMarked = true}}) {
    Dialogs::setStandingAnswer([&](QDialog* d) {
      return typeAndOk(d, {.title = QString::fromLatin1(c.title), .include = QString::fromLatin1(c.include),
                           .exclude = QString(), .every = QStringLiteral("x")});
    });
    w.tab.btnAdd->click();
    QCOMPARE(TNewForm::markedInvalid(w.tab.NewForm->TntEdit1), c.titleMarked);
    QCOMPARE(TNewForm::markedInvalid(w.tab.NewForm->TntEdit2), c.includeMarked);
    QVERIFY(!w.tab.NewForm->everyMarkedInvalid());
    QCOMPARE(w.form.catalogue.size(), 0);
  }
  // Typing a single character into the marked title field must clear its mark right away.
  QTest::keyClicks(w.tab.NewForm->TntEdit1, QStringLiteral("x"));
  QVERIFY(!TNewForm::markedInvalid(w.tab.NewForm->TntEdit1));
}

void TestCatalogue::includeBrowseProposesATitle() {
  Window w;
  const QString folder = QString::fromStdString(w.home.path()) + QStringLiteral("data");
  QDir().mkpath(folder);
  // Any folder chooser the program opens returns this folder, so both browse buttons pick it.
  Dialogs::setStandingFolder([folder] { return folder; });
  Dialogs::setStandingAnswer([](QDialog* d) {
    child<QToolButton>(d, "BitBttnInclude")->click();
    child<QToolButton>(d, "BitBttnExclude")->click();
    // Returning 0 without pressing Ok creates nothing. The fields are read afterwards from the
    // dialog the tab keeps.
    return 0;
  });
  w.tab.btnAdd->click();
  // The browsed folder is stored with a trailing "/;" in both the include field and the exclude
  // memo.
  QCOMPARE(w.tab.NewForm->TntEdit2->text(), folder + QStringLiteral("/;"));
  QCOMPARE(w.tab.NewForm->TntMemo1->toPlainText(), folder + QStringLiteral("/;"));
  // "( host ) " and the file system's label, or "Noname Drive" without one.
  QVERIFY(w.tab.NewForm->TntEdit1->text().startsWith(QStringLiteral("( ")));
  // A title proposed from the browse starts "( " and carries text after the closing ") ", so it
  // never ends on the bare prefix.
  QVERIFY(!w.tab.NewForm->TntEdit1->text().endsWith(QStringLiteral(") ")));
}

void TestCatalogue::editKeepsIdentityAndCounts() {
  Window w;
  Text realName;
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"Music", u"/m/;"), &realName).ok());
  // The time is passed through `packDosDateTime` and back, so it keeps only what that packed form
  // holds. This lets the later comparison with `LastUpdate` be exact.
  const DateTime indexed = unpackDosDateTime(packDosDateTime(nowDateTime() - 3));
  QVERIFY(finishIndexEntry(w.form.paths, w.form.catalogue, realName, finishWith(42, indexed)).ok());
  // Rebuilds the chooser from the catalogue. The database now has 42 items, so it is listed once.
  ManagerItemsNextGrid02(w.form.catalogue, w.form.chooser);
  // Clears Active so the test can show that a confirmed edit sets it again.
  w.form.catalogue.update(realName, [](DatabaseEntry& e) { e.Active = false; });
  QCOMPARE(w.form.chooser.size(), 1);

  w.tab.NextGrid3->selectRow(0);
  QStringList seen;
  Dialogs::setStandingAnswer([&seen](QDialog* d) {
    seen << d->objectName();
    auto* every = child<QLineEdit>(d, "TntEdit4");
    if (every->text() != QStringLiteral("12"))
      return -1;  // the dialog did not show the database's own values
    return typeAndOk(d, {.title = QStringLiteral("Music (all)"), .include = QStringLiteral("/m/;/n/;"),
                         .exclude = QString(), .every = QStringLiteral("6")});
  });
  w.tab.btnEdit->click();
  QCOMPARE(seen, QStringList{QStringLiteral("EditForm")});
  QCOMPARE(w.tab.EditForm->result(), int(QDialog::Accepted));
  const DatabaseEntry& e = w.form.catalogue.at(0);
  // Editing must keep the identity (RealName) and the indexing results (item count and last
  // update), while Active comes back on and UpdateDB stays off.
  QCOMPARE(e.RealName, realName);
  QCOMPARE(e.TotalItems, 42);
  QCOMPARE(e.LastUpdate, indexed);
  QVERIFY(e.Active);
  QVERIFY(!e.UpdateDB);
  QCOMPARE(e.Every, 6);
  // The new title also reaches the chooser's copy of the database.
  QCOMPARE(qs(w.form.chooser.at(0).NameDatabase), QStringLiteral("Music (all)"));
  const Lines lines = fileLines(catalogueFilePath(w.form.paths));
  QCOMPARE(qs(lines[6]), QStringLiteral("        Exclude:"));
  QCOMPARE(qs(lines[7]), QStringLiteral("     TotalItems:42"));

  // Double-clicking a row opens the same dialog.
  seen.clear();
  Dialogs::setStandingAnswer([&seen](QDialog* d) {
    seen << d->objectName();
    return 0;
  });
  const QModelIndex cell = w.tab.NextGrid3->model()->index(0, CatalogueTableModel::ColDatabase);
  // Emitting the signal directly exercises the double-click handler without real mouse input.
  emit w.tab.NextGrid3->doubleClicked(cell);
  QCOMPARE(seen, QStringList{QStringLiteral("EditForm")});
}

void TestCatalogue::deleteRemovesRowChooserRowAndFiles() {
  Window w;
  Text keep, gone;
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"Keep", u"/k/;"), &keep).ok());
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"Gone", u"/g/;"), &gone).ok());
  // Only "Gone" is indexed, so the chooser lists only it and must be empty after the delete.
  QVERIFY(finishIndexEntry(w.form.paths, w.form.catalogue, gone, finishWith(3, nowDateTime())).ok());
  ManagerItemsNextGrid02(w.form.catalogue, w.form.chooser);
  // Writes placeholder files at Gone's three paths and at Keep's packed path. This shows the
  // delete removes only Gone's files.
  for (const std::string& p : {entryListPath(w.form.paths, gone), folderTablePath(w.form.paths, gone),
                               packedFilePath(w.form.paths, gone), packedFilePath(w.form.paths, keep)})
    test::writeFile(p, "x");

  // The grid is unsorted here, so row 1 is "Gone", the second database created.
  w.tab.NextGrid3->selectRow(1);
  Dialogs::setStandingAnswer([](QDialog* d) {
    // Returning -1 when the label names another database leaves the result not Accepted, which the
    // next check catches.
    if (child<QLabel>(d, "TntLabel1")->text() != QStringLiteral("Delete: Gone"))
      return -1;
    child<QPushButton>(d, "TntButton2")->click();
    return d->result();
  });
  w.tab.btnDelete->click();
  QCOMPARE(w.tab.DeleteForm->result(), int(QDialog::Accepted));
  QCOMPARE(w.tab.NextGrid3->model()->rowCount(), 1);
  QCOMPARE(w.form.catalogue.at(0).RealName, keep);
  QCOMPARE(w.form.chooser.size(), 0);
  QVERIFY(!fileExists(entryListPath(w.form.paths, gone)));
  QVERIFY(!fileExists(folderTablePath(w.form.paths, gone)));
  QVERIFY(!fileExists(packedFilePath(w.form.paths, gone)));
  QVERIFY(fileExists(packedFilePath(w.form.paths, keep)));
  QCOMPARE(qs(fileLines(catalogueFilePath(w.form.paths))[1]), QStringLiteral("NumberDatabases:1"));
}

void TestCatalogue::editAndDeleteRefusedWhileARunIsInProgress() {
  Window w;
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"A", u"/a/;")).ok());
  w.tab.NextGrid3->selectRow(0);
  struct Case {
    bool index, search;
    const char* notice;
  };
  // With both flags set, the index notice is the one shown.
  for (const Case& c : {Case{.index = true, .search = false, .notice = "Stop Index, Please"},
                        Case{.index = false, .search = true, .notice = "Stop Search, Please"},
                        Case{.index = true, .search = true, .notice = "Stop Index, Please"}}) {
    // The run flags are set directly on the form's run state; no run is started.
    w.form.runState.IndexRunning = c.index;
    w.form.runState.SearchRunning = c.search;
    for (QToolButton* button : {w.tab.btnEdit, w.tab.btnDelete}) {
      QStringList seen;
      QString label;
      Dialogs::setStandingAnswer([&](QDialog* d) {
        seen << d->objectName();
        label = child<QLabel>(d, "lbl1")->text();
        // Returns 1 to close the notice. Only the dialog name and its label text are checked.
        return 1;
      });
      button->click();
      QCOMPARE(seen, QStringList{QStringLiteral("StopIndexForm")});
      QCOMPARE(label, QString::fromLatin1(c.notice));
    }
  }
  // "Add" stays allowed during a run.
  QStringList seen;
  Dialogs::setStandingAnswer([&seen](QDialog* d) {
    seen << d->objectName();
    return 0;
  });
  w.tab.btnAdd->click();
  QCOMPARE(seen, QStringList{QStringLiteral("NewForm")});
  // Clears the flags so the window is left in a state with no run.
  w.form.runState.IndexRunning = false;
  w.form.runState.SearchRunning = false;
}

void TestCatalogue::modelsPassTheTester() {
  Catalogue catalogue;
  CatalogueTableModel model(catalogue);
  GridSortModel sorted(CatalogueTableModel::SortRole, {0, CatalogueTableModel::ColFiller});
  sorted.setSourceModel(&model);
  // Each tester checks its model's consistency after every change and reports failures through
  // QtTest. Every append, update, remove and reset below is checked on both the table model and
  // the sorting model.
  QAbstractItemModelTester t1(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QAbstractItemModelTester t2(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
  // RealNames differ only in their last character; `update` and `remove` below find rows by
  // RealName.
  catalogue.append(entry(u"b", 10, u"", u"aaaaaaaaaaaab"));
  catalogue.append({entry(u"a", 20, u"", u"aaaaaaaaaaaaa"), entry(u"c", 5, u"", u"aaaaaaaaaaaac")});
  sorted.sort(CatalogueTableModel::ColDatabase, Qt::AscendingOrder);
  QCOMPARE(sorted.index(0, CatalogueTableModel::ColDatabase).data().toString(), QStringLiteral("a"));
  QVERIFY(catalogue.update(u"aaaaaaaaaaaac", [](DatabaseEntry& e) { e.TotalItems = 7; }));
  // The check box is editable and goes to the catalogue row.
  QVERIFY(model.setData(model.index(1, CatalogueTableModel::ColCheck), Qt::Checked, Qt::CheckStateRole));
  QVERIFY(catalogue.at(1).Active);
  QVERIFY(catalogue.remove(u"aaaaaaaaaaaab"));
  // Replaces every row at once, leaving only "z".
  catalogue.replaceAll({entry(u"z", 1, u"", u"aaaaaaaaaaaad")});
  QCOMPARE(model.rowCount(), 1);
  // Even rows (from 0) are light grey, odd ones white.
  catalogue.append(entry(u"y", 1, u"", u"aaaaaaaaaaaae"));
  // Shading goes by the row's position in the view: row 0 is #F8F8F8 and row 1 is white.
  QCOMPARE(sorted.index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF8, 0xF8, 0xF8));
  QCOMPARE(sorted.index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

void TestCatalogue::customSortOrders() {
  Window w;
  // Times as the catalogue file gives them back, trimmed: "01m 01s " is
  // read as "01m 01s".
  w.form.catalogue.append({entry(u"big", 1258291, u"01m 01s", u"aaaaaaaaaaaaa"),       // 1.2 MB
                           entry(u"small", 921600, u"59s 999ms", u"aaaaaaaaaaaab"),    // 900 KB
                           entry(u"never", 0, u"", u"aaaaaaaaaaaac"),
                           entry(u"mid", 1000000, u"01m 00s 500ms", u"aaaaaaaaaaaad")});
  QTableView* grid = w.tab.NextGrid3;
  // Sorting by size goes by the byte count: 0, 921600, 1000000, 1258291 gives never, small, mid,
  // big.
  grid->sortByColumn(CatalogueTableModel::ColSize, Qt::AscendingOrder);
  QCOMPARE(titlesInView(grid), (QStringList{"never", "small", "mid", "big"}));
  // Sorting by time goes by duration: 0, 59999, 60500, 61000 ms gives the same order.
  grid->sortByColumn(CatalogueTableModel::ColTimeIndex, Qt::AscendingOrder);
  QCOMPARE(titlesInView(grid), (QStringList{"never", "small", "mid", "big"}));
  // Sorting by title in descending order gives small, never, mid, big.
  grid->sortByColumn(CatalogueTableModel::ColDatabase, Qt::DescendingOrder);
  QCOMPARE(titlesInView(grid), (QStringList{"small", "never", "mid", "big"}));
  // "#" cannot be sorted: the order stays.
  grid->sortByColumn(CatalogueTableModel::ColNumber, Qt::AscendingOrder);
  QCOMPARE(titlesInView(grid), (QStringList{"small", "never", "mid", "big"}));
  // A database never indexed shows no last update; an indexed one its date.
  const auto lastUpdate = [grid](int row) {
    return grid->model()->index(row, CatalogueTableModel::ColLastUpdate).data().toString();
  };
  // In the current order, row 1 is "never" and row 0 is "small".
  QCOMPARE(lastUpdate(1), QString());
  QVERIFY(!lastUpdate(0).isEmpty());
}

void TestCatalogue::durationTextsReadBack() {
  struct Case {
    const char* text;
    qint64 ms;
  };
  // Each case pairs a duration text with its value in milliseconds. A day is 86400000 ms and an
  // hour 3600000 ms.
  const Case cases[] = {
      {.text = "", .ms = 0},
      {.text = "020ms", .ms = 20},
      {.text = "01m 05s 020ms", .ms = 65020},
      {.text = "59s 999ms", .ms = 59999},
      {.text = "01m ", .ms = 60000},
      // Trimmed as the catalogue file is read: the last marker without its blank.
      {.text = "01m", .ms = 60000},
      {.text = "01m 01s", .ms = 61000},
      {.text = "02d 03h", .ms = 2 * 86400000LL + 3 * 3600000LL},
      {.text = "02d 03h ", .ms = 2 * 86400000LL + 3 * 3600000LL},
      // Only two digits before "d " are read, also for 100 days and more.
      {.text = "123d ", .ms = 23 * 86400000LL},
  };
  for (const Case& c : cases)
    QVERIFY2(durationTextMillis(QString::fromLatin1(c.text)) == c.ms, c.text);
  // And the texts the program writes read back to what they stand for.
  for (int ms : {1, 999, 1000, 61001, 3600000, 90061001})
    QCOMPARE(durationTextMillis(qs(durationText(ms))), qint64(ms));
}

void TestCatalogue::headerMenuHidesColumnsAndWidthReset() {
  Window w;
  QMenu* menu = w.tab.MenuHeaderIndex;
  auto* include = menu->findChild<QAction*>(QStringLiteral("IncludedFolders1"));
  QVERIFY(include && include->isChecked());
  QCOMPARE(include->text(), QStringLiteral("Included Folders"));
  // Each trigger toggles the checked action, hiding the column and then showing it again.
  include->trigger();
  QVERIFY(w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColInclude));
  include->trigger();
  QVERIFY(!w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColInclude));
  // Hidden columns stay hidden and have no menu item.
  QVERIFY(w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColRealName));
  QCOMPARE(menu->actions().size(), 13);  // eleven items and two separators

  // The disks' size and free space start hidden; shown, a database on two
  // disks (one of them holding two of its folders) counts each disk once.
  auto* diskSize = menu->findChild<QAction*>(QStringLiteral("DiskSize1"));
  QVERIFY(diskSize && !diskSize->isChecked());
  QCOMPARE(diskSize->text(), QStringLiteral("Disk Size"));
  QVERIFY(w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColDiskTotal));
  QVERIFY(w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColDiskFree));
  diskSize->trigger();
  QVERIFY(!w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColDiskTotal));
  Text realName;
  // Three folders on two disks: "/m/A/x/" and "/m/A/y/" share volume "u-a", and "/m/B/" is on
  // "u-b".
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, settingsFor(u"Two disks", u"/m/A/x/;/m/A/y/;/m/B/;"),
                         &realName)
              .ok());
  // Builds one folder's volume record, always with type ext4.
  const auto on = [](const char16_t* folder, const char* uuid, const char* label, int64_t total, int64_t free) {
    return FolderVolume{.folder = folder, .type = "ext4", .uuid = uuid, .label = label, .total = total, .free = free};
  };
  QVERIFY(writeVolumeRecord(volumeRecordPath(w.form.paths, realName),
                            {on(u"/m/A/x/", "u-a", "PHOTOS2", 2000000000, 500000000),
                             on(u"/m/A/y/", "u-a", "PHOTOS2", 2000000000, 500000000),
                             on(u"/m/B/", "u-b", "", 1000000000, 250000000)})
              .ok());
  // Rereads the volume records so the grid picks up the file just written.
  w.form.indexTab->offlineMarks()->refresh();
  const QAbstractItemModel* grid = w.tab.NextGrid3->model();
  const QModelIndex total = grid->index(0, CatalogueTableModel::ColDiskTotal);
  // Disk u-a is counted once despite holding two folders. Total is 2000000000 + 1000000000 =
  // 3000000000, and free space is 500000000 + 250000000 = 750000000.
  QCOMPARE(total.data().toString(), qs(sizeText(3000000000)));
  QCOMPARE(grid->index(0, CatalogueTableModel::ColDiskFree).data().toString(), qs(sizeText(750000000)));
  // The tooltip has one line per disk. It names a disk by its label, or by its uuid when the label
  // is empty, as for "u-b".
  QCOMPARE(total.data(Qt::ToolTipRole).toString(),
           QStringLiteral("Disk PHOTOS2 (ext4): %1, %2 free at the last index\nDisk u-b (ext4): %3, %4 free at the "
                          "last index")
               .arg(qs(sizeText(2000000000)), qs(sizeText(500000000)), qs(sizeText(1000000000)),
                    qs(sizeText(250000000))));
  diskSize->trigger();
  QVERIFY(w.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColDiskTotal));

  // Kept while hidden since the start, its width reads back as 0; shown at a
  // later start, it must not come back 0 pixels wide.
  AppSettings kept;
  {
    // The first window saves its settings while "Disk Size" has been hidden since the start, so
    // the kept width is 0.
    Window first;
    first.form.indexTab->writeSettings(kept);
  }
  Window later;
  later.form.indexTab->readSettings(kept);
  auto* laterSize = later.tab.MenuHeaderIndex->findChild<QAction*>(QStringLiteral("DiskSize1"));
  // Showing the column after reading settings saved with width 0 must still give it a positive
  // width.
  laterSize->trigger();
  QVERIFY(!later.tab.NextGrid3->isColumnHidden(CatalogueTableModel::ColDiskTotal));
  QVERIFY(later.tab.NextGrid3->columnWidth(CatalogueTableModel::ColDiskTotal) > 0);

  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  // Double-clicking the info panel resets the column widths. The first nine columns must then have
  // these exact widths.
  QTest::mouseDClick(w.form.tntpnlInfoIndex, Qt::LeftButton);
  const int expected[] = {50, 22, 200, 200, 200, 100, 200, 200, 200};
  for (int c = 0; c < 9; ++c)
    QCOMPARE(w.tab.NextGrid3->columnWidth(c), expected[c]);
}

void TestCatalogue::fixedDrivesFromMountInfo() {
  // id parent major:minor root mount-point options [optional] - type source options
  const QString mountinfo = QStringLiteral(
      "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "23 22 0:5 / /proc rw - proc proc rw\n"
      "24 22 8:3 / /home rw - ext4 /dev/sda3 rw\n"
      "25 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
      "26 22 7:0 / /snap/core rw - squashfs /dev/loop0 ro\n"
      "27 22 0:40 / /mnt/share rw - cifs //server/share rw\n"
      "28 22 0:41 / /tmp rw - tmpfs tmpfs rw\n"
      "29 1 8:4 / /data\\040disk rw shared:1 - xfs /dev/sda4 rw\n"
      "30 1 8:4 / /again rw - xfs /dev/sda4 rw\n"
      "31 1 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n");
  // Only "/dev/sdb1" counts as removable here.
  const auto removable = [](const QString& source) { return source == QStringLiteral("/dev/sdb1"); };
  // "/" holds everything below it; without it the other disks are listed
  // once each, in mount-point order.
  QCOMPARE(fixedDriveRoots(mountinfo, removable), QStringList{QStringLiteral("/")});
  // Cuts the text through its first newline, dropping the "/" mount line.
  const QString withoutRoot = QString(mountinfo).remove(0, mountinfo.indexOf(QLatin1Char('\n')) + 1);
  // Of the remaining lines, "/dev/sda4" is mounted twice ("/data\040disk" and "/again"). It
  // appears once as "/again/", which sorts first. Each root ends with a slash, and the other
  // mounts do not appear.
  QCOMPARE(fixedDriveRoots(withoutRoot, removable),
           (QStringList{QStringLiteral("/again/"), QStringLiteral("/home/")}));
}

// A width kept from one language (or given by the program) never cuts a
// caption to its picture: each column shows its caption whole, and follows
// a language change at once.
void TestCatalogue::captionsShowWholeInEveryLanguage() {
  Window w;
  // The window is sized, shown and switched to the Index tab so the header is laid out and section
  // size hints are real.
  w.form.resize(1000, 600);
  w.form.show();
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  QTableView* grid = w.tab.NextGrid3;
  QHeaderView* header = grid->horizontalHeader();
  const int column = CatalogueTableModel::ColLastUpdate;
  // Narrowing the column to 20 pixels must be undone: `QTRY_VERIFY` waits until the width is at
  // least the header's size hint.
  grid->setColumnWidth(column, 20);
  QTRY_VERIFY(grid->columnWidth(column) >= header->sectionSizeHint(column));
  const int english = grid->columnWidth(column);
  // A longer caption for this column must widen it beyond its English width as soon as the texts
  // are applied.
  interfaceTexts().set("02000150"_text, u"Letzte Aktualisierung der Datenbank");
  w.form.applyTexts();
  QTRY_VERIFY(grid->columnWidth(column) >= header->sectionSizeHint(column));
  QVERIFY(grid->columnWidth(column) > english);
  // After the built-in texts are restored, the column must still be at least as wide as its
  // caption needs.
  interfaceTexts().resetToBuiltIn();
  w.form.applyTexts();
  QTRY_VERIFY(grid->columnWidth(column) >= header->sectionSizeHint(column));
}

// Creates the application and runs each private slot of TestCatalogue as a test.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
