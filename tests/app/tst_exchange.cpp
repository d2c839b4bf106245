// The Index tab's "Export" and "Import": the export dialog, the archive it
// writes, and an import into another program folder.
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <set>

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueTableModel.h"
#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexTab.h"
#include "core/TextFile.h"
#include "core/Zip.h"
#include "exchange/ExchangeDialogs.h"
#include "exchange/ExportForm.h"
#include "indexing/IndexRun.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "ui/MainForm.h"
#include "ui/Dialogs.h"
#include "ui/UiText.h"

using namespace mrv;

namespace {

// Members are built in declaration order, so `home` exists before the form takes its path, and the
// form exists before the tab and search parts are given its address.
struct Window {
  test::TempDir home;
  TMainForm form{AppPaths::forFolder(home.path())};
  test::IndexTabParts tab{&form};
  test::SearchTabParts search{&form};
};

// A database over `root` with these files, in the catalogue (not indexed yet).
Text addDatabase(TMainForm& form, const char16_t* title, const std::string& root,
                 const std::vector<std::string>& files) {
  // Each name is appended to `root` as it stands, so `root` must end with a slash; names with a
  // folder part such as "sub/alpha-two.txt" rely on writeFile making that folder.
  for (const std::string& f : files)
    test::writeFile(root + f, "data");
  DatabaseSettings s;
  s.title = title;
  // The include list is the root followed by a ';' terminator, the same form the catalogue's
  // Include field holds.
  s.include = fromUtf8(root) + u";";
  s.startDate = s.startTime = nowDateTime();
  Text realName;
  // `realName` receives the name createDatabase chose, which may differ from the title; a failure
  // ends the whole test program through qFatal.
  if (!createDatabase(form.paths, form.catalogue, s, &realName).ok())
    qFatal("cannot create the database");
  return realName;
}

// Indexes the checked databases from the button and waits for the run's end.
bool indexAll(TMainForm& form) {
  // The spy is attached before the click, so a run that ends within the click is still counted;
  // that is why the count is checked before waiting.
  QSignalSpy finished(form.indexTab->indexRun(), &IndexRun::finished);
  test::child<QToolButton>(&form, "btnIndex")->click();
  if (finished.count() == 0)
    finished.wait(20000);
  // Success means exactly one finished signal; a timed-out wait leaves the count at 0.
  return finished.count() == 1;
}

// Ticks the export dialog's row as a click on its box does.
void tick(TExportForm* dialog, int row, bool on = true) {
  // The tick goes through the model with CheckStateRole, as a click on the box does, so the
  // dialog's own model logic handles it.
  QAbstractItemModel* m = dialog->NextGrid3->model();
  m->setData(m->index(row, CatalogueTableModel::ColCheck), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

std::vector<std::string> entriesOf(const std::string& archive) {
  std::vector<std::string> names;
  // A listing failure gives a one-entry marker list, so a QCOMPARE against the expected names
  // fails visibly instead of comparing with an empty list.
  if (!zipList(archive, names).ok())
    return {"<not an archive>"};
  return names;
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  // The error_code overload makes a missing or unreadable folder give an empty set instead of
  // throwing.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    names.insert(e.path().filename().string());
  return names;
}

}  // namespace

class TestExchange : public QObject {
  Q_OBJECT
private slots:
  // Every modal dialog is answered with 0 by default so none blocks the test; cleanup drops this
  // and any other answers a test set.
  void init() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }
  void cleanup() { Dialogs::resetAnswers(); }

  void exportTwoDatabasesThenImportIntoAFreshProgramFolder();
  void okWithoutTickOrFileKeepsTheDialogOpen();
  void badArchiveIsShownAndChangesNothing();
  void bothButtonsWaitForARunningSearch();
};

void TestExchange::exportTwoDatabasesThenImportIntoAFreshProgramFolder() {
  Window source;
  test::TempDir data;
  const Text alpha = addDatabase(source.form, u"Alpha", data / "a/", {"alpha-one.txt", "sub/alpha-two.txt"});
  const Text beta = addDatabase(source.form, u"Beta", data / "b/", {"beta.txt"});
  addDatabase(source.form, u"Gamma", data / "c/", {"gamma.txt"});
  QVERIFY(indexAll(source.form));
  QVERIFY(source.form.catalogue.at(0).TotalItems > 0 && source.form.catalogue.at(1).TotalItems > 0);

  // Export the first two of three.
  const std::string archive = data / "two.exp";
  QStringList seen;
  TExportForm* dialog = nullptr;
  // The standing answer runs for each dialog instead of a real exec: it records each object name,
  // and for the export form it ticks rows, sets the file, presses TntButton2 and returns the
  // dialog's result as exec would.
  Dialogs::setStandingAnswer([&](QDialog* d) {
    seen << d->objectName();
    dialog = qobject_cast<TExportForm*>(d);
    if (!dialog)
      return 0;
    // The name is given without an extension; the export adds ".exp", so the file ends up at
    // `archive`.
    Dialogs::setNextFileName(QString::fromStdString(data / "two"));  // ".exp" is added
    tick(dialog, 0);
    tick(dialog, 1);
    dialog->TntButton2->click();
    return dialog->result();
  });
  source.tab.btnExport->click();
  // Only the export dialog was opened: no confirmation or message dialog came up on the way.
  QCOMPARE(seen, QStringList{QStringLiteral("ExportForm")});
  QVERIFY(dialog);
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QCOMPARE(dialog->windowTitle(), source.tab.btnExport->text());
  const std::string a = toFsName(alpha), b = toFsName(beta);
  // For each ticked database the archive holds its .dbt and .prt under its file-system name, in
  // catalogue order, followed by Databases.ini.
  QCOMPARE(entriesOf(archive),
           (std::vector<std::string>{a + ".dbt", a + ".prt", b + ".dbt", b + ".prt", "Databases.ini"}));
  // The dialog's grid: all catalogue rows, four visible columns, light even rows;
  // the catalogue's own check boxes are untouched by the ticks.
  QTableView* grid = dialog->NextGrid3;
  // The grid lists all three catalogue rows even though only two were ticked.
  QCOMPARE(grid->model()->rowCount(), 3);
  int visible = 0;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    visible += grid->isColumnHidden(c) ? 0 : 1;
  QCOMPARE(visible, 4);
  QVERIFY(!grid->isColumnHidden(CatalogueTableModel::ColItems));
  // Row 0 counts as an even row and has the light grey background.
  QCOMPARE(grid->model()->index(0, CatalogueTableModel::ColDatabase).data(Qt::BackgroundRole).value<QColor>(),
           QColor(0xF8, 0xF8, 0xF8));
  // Gamma, the third database, stays Active: the ticks in the dialog change only the dialog's
  // model.
  QVERIFY(source.form.catalogue.at(2).Active);

  // Import into another program folder without a catalogue.
  Window target;
  // The fresh folder starts with no catalogue, so its grid is empty.
  QCOMPARE(target.tab.NextGrid3->model()->rowCount(), 0);
  int asked = 0;
  // The callback stands in for the open-file dialog and counts how often it is asked; one import
  // must ask exactly once.
  Dialogs::setStandingFileName([&] {
    ++asked;
    return QString::fromStdString(archive);
  });
  QStringList errors;
  // Messages are collected here instead of shown, so an empty list proves the import reported
  // nothing.
  Dialogs::recordMessages([&errors](const QString& m) { errors << m; });
  target.tab.btnImport->click();
  QCOMPARE(asked, 1);
  QCOMPARE(errors, QStringList());
  // Both databases are added in archive order, so Beta is the second row.
  QCOMPARE(target.tab.NextGrid3->model()->rowCount(), 2);
  QCOMPARE(target.tab.NextGrid3->model()->index(1, CatalogueTableModel::ColDatabase).data().toString(),
           QStringLiteral("Beta"));
  QCOMPARE(target.search.nxtgrdSelectDBSearch->model()->rowCount(), 2);
  QVERIFY(target.form.chooser.at(0).Checked && target.form.chooser.at(1).Checked);
  for (const std::string& stem : {a, b})
    for (const char* ext : {".dbt", ".prt", ".dbp"})
      QVERIFY2(fileExists(target.form.paths.databases + stem + ext), (stem + ext).c_str());
  // The import leaves no "$tmp" folder behind in the target's home.
  QVERIFY(!std::filesystem::exists(target.home / "$tmp"));

  // A search in the new folder finds a file of an imported database.
  test::SearchTabParts& panel = target.search;
  // "alpha-two" matches only sub/alpha-two.txt, so one row is expected.
  panel.nxCbbSearch->setEditText(QStringLiteral("alpha-two"));
  panel.BitBttnSearch->click();
  // The search runs in the background; results are read only after it has ended.
  target.form.searchTab->waitForSearch();
  ResultTableModel& rows = *target.form.searchTab->results()->model();
  QCOMPARE(rows.rowCount(), 1);
  QCOMPARE(rows.index(0, ResultTableModel::ColName).data().toString(), QStringLiteral("alpha-two.txt"));
  QCOMPARE(rows.index(0, ResultTableModel::ColDatabase).data().toString(), QStringLiteral("Alpha"));

  // Imported again into a catalogue that has them: appended, with new RealNames,
  // and the note on the information line.
  target.tab.btnImport->click();
  QCOMPARE(errors, QStringList());
  QCOMPARE(target.tab.NextGrid3->model()->rowCount(), 4);
  QCOMPARE(target.search.nxtgrdSelectDBSearch->model()->rowCount(), 4);
  // Rows 2 and 3 are the re-imported copies; new RealNames keep their files from replacing those
  // of rows 0 and 1.
  QVERIFY(target.form.catalogue.at(2).RealName != alpha && target.form.catalogue.at(3).RealName != beta);
  QVERIFY(target.form.tntpnlInfoIndex->text().contains(QStringLiteral("Alpha")));
  Lines lines;
  QVERIFY(readTextLines(catalogueFilePath(target.form.paths), lines).ok());
  // The catalogue file's second line carries the database count, now 4.
  QCOMPARE(qs(lines[1]), QStringLiteral("NumberDatabases:4"));
}

void TestExchange::okWithoutTickOrFileKeepsTheDialogOpen() {
  Window w;
  test::TempDir data;
  addDatabase(w.form, u"Alpha", data / "a/", {"one.txt"});
  QVERIFY(indexAll(w.form));
  const std::string archive = data / "out.exp";
  QStringList errors;
  Dialogs::recordMessages([&errors](const QString& m) { errors << m; });
  int asked = 0;
  QString answer;
  std::vector<int> results;
  std::vector<size_t> ticked;
  Dialogs::setStandingAnswer([&](QDialog* d) {
    auto* dialog = qobject_cast<TExportForm*>(d);
    if (!dialog)
      return 0;
    // `answer` is still empty here, which the export takes as a cancelled save dialog.
    Dialogs::setStandingFileName([&] {
      ++asked;
      return answer;
    });
    // No row ticked: nothing is asked and nothing written.
    dialog->TntButton2->click();
    results.push_back(dialog->result());
    // The save dialog cancelled: the tick stays.
    tick(dialog, 0);
    dialog->TntButton2->click();
    results.push_back(dialog->result());
    ticked.push_back(dialog->tickedDatabases().size());
    // A target the library cannot create: the error, and the dialog stays.
    answer = QString::fromStdString(data / "missing/folder/out.exp");
    dialog->TntButton2->click();
    results.push_back(dialog->result());
    ticked.push_back(dialog->tickedDatabases().size());
    return dialog->result();
  });
  w.tab.btnExport->click();
  // The first press asks 0 times, the second and third once each: 2 in all.
  QCOMPARE(asked, 2);
  QCOMPARE(results, (std::vector<int>{QDialog::Rejected, QDialog::Rejected, QDialog::Rejected}));
  QCOMPARE(ticked, (std::vector<size_t>{1, 1}));
  QCOMPARE(errors.size(), 1);
  QVERIFY2(errors[0].contains(answer), qPrintable(errors[0]));
  QVERIFY(!fileExists(archive));

  // Opened again, every box starts cleared, in the window's font of now.
  QFont font = w.form.font();
  // The window's font grows by 3 points before the second opening; the new dialog must take that
  // size.
  font.setPointSize(font.pointSize() + 3);
  w.form.setFont(font);
  int points = 0;
  Dialogs::setStandingAnswer([&](QDialog* d) {
    if (auto* dialog = qobject_cast<TExportForm*>(d)) {
      ticked.push_back(dialog->tickedDatabases().size());
      points = dialog->font().pointSize();
    }
    return 0;
  });
  w.tab.btnExport->click();
  // The last entry comes from the reopened dialog: it starts with no ticks.
  QCOMPARE(ticked.back(), size_t(0));
  QCOMPARE(points, font.pointSize());
}

void TestExchange::badArchiveIsShownAndChangesNothing() {
  Window w;
  test::TempDir data;
  addDatabase(w.form, u"Alpha", data / "a/", {"one.txt"});
  QVERIFY(indexAll(w.form));
  // The catalogue text, the database folder's files and the chooser size are kept so a failed
  // import can be shown to change none of them.
  const std::string catalogueBefore = test::readFile(catalogueFilePath(w.form.paths));
  const std::set<std::string> filesBefore = filesIn(w.form.paths.databases);
  const int chooserBefore = w.form.chooser.size();

  const std::string bad = data / "bad.exp";
  // The content is not a valid archive, so reading it fails.
  test::writeFile(bad, "PK\x03\x04 this is no archive");
  Dialogs::setStandingFileName([&] { return QString::fromStdString(bad); });
  QStringList errors;
  Dialogs::recordMessages([&errors](const QString& m) { errors << m; });
  w.tab.btnImport->click();
  QCOMPARE(errors.size(), 1);
  QVERIFY2(errors[0].contains(QString::fromStdString(bad)), qPrintable(errors[0]));
  // The message names both the path and "Export", so the user sees which file failed and what kind
  // of file was expected.
  QVERIFY2(errors[0].contains(QStringLiteral("Export")), qPrintable(errors[0]));
  QCOMPARE(w.tab.NextGrid3->model()->rowCount(), 1);
  QCOMPARE(w.form.chooser.size(), chooserBefore);
  QVERIFY(test::readFile(catalogueFilePath(w.form.paths)) == catalogueBefore);
  QVERIFY(filesIn(w.form.paths.databases) == filesBefore);

  // A cancelled open dialog does nothing at all.
  Dialogs::setStandingFileName([] { return QString(); });
  w.tab.btnImport->click();
  QCOMPARE(errors.size(), 1);
  QCOMPARE(w.form.catalogue.size(), 1);
}

void TestExchange::bothButtonsWaitForARunningSearch() {
  Window w;
  QStringList seen;
  QString notice;
  // Every dialog is answered with 1; the text of a label named lbl1 is kept, if one is present.
  Dialogs::setStandingAnswer([&](QDialog* d) {
    seen << d->objectName();
    if (auto* label = d->findChild<QLabel*>(QStringLiteral("lbl1")))
      notice = label->text();
    return 1;
  });
  int asked = 0;
  Dialogs::setStandingFileName([&] {
    ++asked;
    return QString();
  });
  // The flag is set directly instead of starting a real search; both buttons check it before doing
  // anything.
  w.form.runState.SearchRunning = true;
  w.tab.btnExport->click();
  w.tab.btnImport->click();
  w.form.runState.SearchRunning = false;
  // Each button showed the stop notice once, asked for no file and created no export form.
  QCOMPARE(seen, (QStringList{QStringLiteral("StopIndexForm"), QStringLiteral("StopIndexForm")}));
  QCOMPARE(notice, QStringLiteral("Stop Search, Please"));
  QCOMPARE(asked, 0);
  QVERIFY(!w.form.findChild<TExportForm*>());

  // Once the search has ended the buttons go on.
  seen.clear();
  w.tab.btnExport->click();
  w.tab.btnImport->click();
  QCOMPARE(seen, QStringList{QStringLiteral("ExportForm")});
  // The export opened its form and the import asked once; the empty name then ends the import with
  // nothing done.
  QCOMPARE(asked, 1);
}

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
