/*
 * Qt Test cases for the search tab of the main window, run against a SearchWindow fixture or, for
 * the restart case, a full TMainForm over a temporary folder. Each case fills the catalogue with
 * databases and indexed file entries, then drives the panel's widgets through typed keys, mouse
 * clicks and triggered actions. It then checks the result grid, the status labels, the history
 * files on disk and the SearchRequest read from the controls. Searches finish asynchronously, so
 * every check of rows or labels comes after waitForSearch, a QSignalSpy wait or a QTRY_ macro.
 * initTestCase runs first and has the fixture answer modal dialogs with No.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "catalogue/CatalogueFile.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/ChooserTableModel.h"
#include "search/SearchRequest.h"
#include "search/TSearchPanel.h"
#include "tst_searchFixture.h"
#include "ui/Dialogs.h"

using namespace mrv;
using mrv::test::IndexedFile;
using mrv::test::SearchWindow;

namespace {

// Reads a history file back as a list of its lines. A read failure yields the single item
// "<unreadable>" rather than an empty list, so callers that take first() still get an item, and
// the comparison fails on a visible text.
QStringList historyItems(const std::string& path) {
  Lines lines;
  if (!readTextLines(path, lines).ok())
    return {QStringLiteral("<unreadable>")};
  QStringList items;
  for (const Text& l : lines)
    items.append(QString::fromStdU16String(l));
  return items;
}

// Types a query into the search box and presses Enter there.
void searchFor(test::SearchTabParts& panel, const QString& query) {
  // Empties the edit text first, so the typed query replaces the previous search instead of being
  // appended to it.
  panel.nxCbbSearch->setEditText(QString());
  // Moves focus to the line edit before typing, as a user would, so the keys and the Return land
  // in the box that has focus.
  panel.nxCbbSearch->lineEdit()->setFocus();
  QTest::keyClicks(panel.nxCbbSearch->lineEdit(), query);
  QTest::keyClick(panel.nxCbbSearch->lineEdit(), Qt::Key_Return);
}

}  // namespace

// The private slots are the test functions QtTest runs; initTestCase runs once before all of them.
class TestSearch : public QObject {
  Q_OBJECT
private slots:
  // Applies to every later test, because all of them may open a modal dialog through the panel.
  void initTestCase() { test::answerModalDialogsNo(); }
  void enterSearchesAndKeepsTheHistory();
  void contentModeSwitching();
  void requestTakenFromTheControls();
  void enterStopsARunningSearch();
  void searchHoldsThePaintingOnlyBriefly();
  void emptyCatalogueSavesTheHistoryOnly();
  void enterInTheBoxesSearches();
  void typedPrefixIsSearchedAsTyped();
  void focusReturnsToTheControlUsedLast();
  void chooserChecksMenuAndRestart();
  void contentSearchDeliversRowByRow();
};

void TestSearch::enterSearchesAndKeepsTheHistory() {
  SearchWindow w;
  // The folder list is indexed from 0, and each entry names its folder by that index. "report"
  // matches "old report" and "Report.pdf" without regard to case, so two rows are expected; "docs"
  // and "notes.txt" do not match.
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/ann/", "/home/ann/docs/"},
                {{.folder = 0, .name = "docs", .isFolder = true},
                 {.folder = 1, .name = "Report.pdf", .size = 1500},
                 {.folder = 1, .name = "notes.txt", .size = 20},
                 {.folder = 0, .name = "old report", .size = 7}});
  w.form.show();
  test::SearchTabParts& panel = w.tab;
  // The search history is kept as one text line per item in search.ini, in the fixture's ini
  // folder.
  const std::string history = w.form.paths.ini + "search.ini";

  searchFor(panel, QStringLiteral("report"));
  w.form.searchTab->waitForSearch();
  // The button reads "Stop" while a search runs and goes back to "Search" once it ends.
  QCOMPARE(panel.BitBttnSearch->text(), QStringLiteral("Search"));
  ResultTableModel& rows = *w.form.searchTab->results()->model();
  QCOMPARE(rows.rowCount(), 2);
  QCOMPARE(w.tab.tntpnlFoundSearch->text(), QStringLiteral("Found: 2"));
  QVERIFY(w.tab.tntpnlTimeSearch->text().startsWith(QStringLiteral("Time:")));
  // The match list is ordered by its whole lines: folder 0 before folder 1.
  const auto cell = [&](int row, int column) { return rows.index(row, column).data().toString(); };
  QCOMPARE(cell(0, ResultTableModel::ColName), QStringLiteral("old report"));
  QCOMPARE(cell(0, ResultTableModel::ColFolder), QStringLiteral("/home/ann/"));
  // "old report" has no dot, so its extension cell is empty.
  QCOMPARE(cell(0, ResultTableModel::ColExtension), QString());
  // The number column is 1-based: the second row shows "2".
  QCOMPARE(cell(1, ResultTableModel::ColNumber), QStringLiteral("2"));
  QCOMPARE(cell(1, ResultTableModel::ColName), QStringLiteral("Report.pdf"));
  QCOMPARE(cell(1, ResultTableModel::ColFolder), QStringLiteral("/home/ann/docs/"));
  QCOMPARE(cell(1, ResultTableModel::ColExtension), QStringLiteral(".pdf"));
  // Sizes are shown with a thousands separator: 1500 bytes gives "1,500".
  QCOMPARE(cell(1, ResultTableModel::ColSize), QStringLiteral("1,500"));
  QCOMPARE(cell(1, ResultTableModel::ColDatabase), QStringLiteral("Home"));

  QStringList items = historyItems(history);
  QCOMPARE(items.first(), QStringLiteral("report"));
  QCOMPARE(items.count(QStringLiteral("report")), 1);
  // Every item other than the new "report" is counted as built in, so later sizes are measured
  // against this base.
  const qsizetype builtIn = items.size() - 1;

  // The same text again adds nothing; another case is another item; a known
  // text keeps its place.
  searchFor(panel, QStringLiteral("report"));
  w.form.searchTab->waitForSearch();
  // Repeating "report" leaves the count at builtIn + 1: an identical text is not added twice.
  QCOMPARE(historyItems(history).size(), builtIn + 1);
  searchFor(panel, QStringLiteral("Report"));
  w.form.searchTab->waitForSearch();
  searchFor(panel, QStringLiteral("report"));
  w.form.searchTab->waitForSearch();
  items = historyItems(history);
  // "Report" differs in case, so it is a new item at the top. The later "report" stays second
  // instead of moving to the front, giving {"Report", "report"}.
  QCOMPARE(items.size(), builtIn + 2);
  QCOMPARE(items.mid(0, 2), (QStringList{QStringLiteral("Report"), QStringLiteral("report")}));
  // The content history file is written alongside the search history and holds six lines at this
  // point.
  QCOMPARE(historyItems(w.form.paths.ini + "content.ini").size(), 6);

  // A search that finds nothing says so.
  searchFor(panel, QStringLiteral("nothing-like-this"));
  w.form.searchTab->waitForSearch();
  // A search with no match also empties the rows left by the previous search.
  QCOMPARE(rows.rowCount(), 0);
  QCOMPARE(w.tab.tntpnlFoundSearch->text(), QStringLiteral("Found: 0"));

  // A new window reads the history back.
  SearchWindow again;
  // The written file has an empty middle line. The check of three items shows that a blank line is
  // loaded as an item and not dropped.
  QVERIFY(writeTextLines(again.form.paths.ini + "search.ini", {u"first", u"", u"third"}).ok());
  again.form.searchTab->panel()->loadHistories(again.form.paths.ini);
  QComboBox* box = again.tab.nxCbbSearch;
  QCOMPARE(box->count(), 3);
  QCOMPARE(box->itemText(2), QStringLiteral("third"));
  // Loading the history fills the list but leaves the edit text empty.
  QCOMPARE(box->currentText(), QString());

  // Emptying a history: the built-in items, one of them without its blanks,
  // and no file.
  again.form.searchTab->panel()->clearSearchHistory();
  // Clearing restores the nine built-in items and deletes the file instead of writing it empty.
  QCOMPARE(box->count(), 9);
  QCOMPARE(box->itemText(7), QStringLiteral("*.so / *.deb"));
  QVERIFY(!fileExists(again.form.paths.ini + "search.ini"));
}

void TestSearch::contentModeSwitching() {
  SearchWindow w;
  test::SearchTabParts& panel = w.tab;
  w.form.show();
  QVERIFY(!panel.chkContent->isChecked());

  // Choosing music from the menu also turns "Content" on. The criteria button then carries the
  // mode's name, and the content box gives way to it.
  panel.checkMp3Pop->trigger();
  QVERIFY(panel.chkContent->isChecked());
  QVERIFY(panel.checkMp3Pop->isChecked() && !panel.SearchTextPop->isChecked());
  QCOMPARE(panel.BitBttnEXIF->text(), QStringLiteral("Music MP3"));
  QVERIFY(panel.BitBttnEXIF->isVisible() && !panel.nxCbbContent->isVisible());
  QVERIFY(panel.PanelMp3->isVisible() && !panel.tntpnlEXIF->isVisible());
  // TntMenuItem1 is enabled only while the text mode is in effect.
  QVERIFY(!panel.TntMenuItem1->isEnabled());
  // The criteria button toggles its panel: one click here hides the music panel it had opened.
  panel.BitBttnEXIF->click();
  QVERIFY(!panel.PanelMp3->isVisible());

  panel.EXIF1->trigger();
  QCOMPARE(panel.BitBttnEXIF->text(), QStringLiteral("Photos JPG - TIFF"));
  QVERIFY(panel.tntpnlEXIF->isVisible() && !panel.PanelMp3->isVisible());

  // Back to text with an empty content box: "Content" goes off again.
  panel.SearchTextPop->trigger();
  QVERIFY(!panel.chkContent->isChecked());
  QVERIFY(panel.nxCbbContent->isVisible() && !panel.BitBttnEXIF->isVisible() && !panel.tntpnlEXIF->isVisible());
  QVERIFY(panel.TntMenuItem1->isEnabled());

  // ...but not when the content box holds a text.
  panel.checkMp3Pop->trigger();
  panel.nxCbbContent->setEditText(QStringLiteral("pizza"));
  panel.SearchTextPop->trigger();
  QVERIFY(panel.chkContent->isChecked());

  // Choosing the checked item again changes nothing.
  panel.chkContent->setChecked(false);
  // SearchTextPop is already the checked mode, so triggering it again leaves "Content" off as it
  // was just set.
  panel.SearchTextPop->trigger();
  QVERIFY(!panel.chkContent->isChecked());
  QVERIFY(panel.SearchTextPop->isChecked());

  // Whatever the order of clicks, the widgets of the mode in effect are
  // shown and the others hidden: name, content, music and photo.
  auto* ranges = test::child<QWidget>(&w.form, "tntpnlRanges");
  // Each step names an action and the visibility it should leave: Content checked, content box,
  // criteria button, photo panel, music panel and the dates/size row.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool content, box, button, photo, music, dates;
  };
  const Step steps[] = {
      {.what = "photo", .act = [&] { panel.EXIF1->trigger(); },
       .content = true, .box = false, .button = true, .photo = true, .music = false, .dates = false},
      {.what = "Content off", .act = [&] { panel.chkContent->click(); },
       .content = false, .box = false, .button = true, .photo = false, .music = false, .dates = true},
      {.what = "Content on", .act = [&] { panel.chkContent->click(); },
       .content = true, .box = false, .button = true, .photo = true, .music = false, .dates = false},
      {.what = "music", .act = [&] { panel.checkMp3Pop->trigger(); },
       .content = true, .box = false, .button = true, .photo = false, .music = true, .dates = false},
      {.what = "button shuts", .act = [&] { panel.BitBttnEXIF->click(); },
       .content = true, .box = false, .button = true, .photo = false, .music = false, .dates = true},
      {.what = "Content off, shut", .act = [&] { panel.chkContent->click(); },
       .content = false, .box = false, .button = true, .photo = false, .music = false, .dates = true},
      {.what = "button opens, Content on", .act = [&] { panel.BitBttnEXIF->click(); },
       .content = true, .box = false, .button = true, .photo = false, .music = true, .dates = false},
      {.what = "photo from music", .act = [&] { panel.EXIF1->trigger(); },
       .content = true, .box = false, .button = true, .photo = true, .music = false, .dates = false},
      {.what = "text", .act = [&] { panel.SearchTextPop->trigger(); },
       .content = true, .box = true, .button = false, .photo = false, .music = false, .dates = true},
      {.what = "name", .act = [&] { panel.chkContent->click(); },
       .content = false, .box = true, .button = false, .photo = false, .music = false, .dates = true},
  };
  // Both sides are built from the same six arg calls, so one string comparison covers every flag,
  // and the failure message names the step with both strings.
  for (const Step& step : steps) {
    step.act();
    const QString shown = QStringLiteral("%1%2%3%4%5%6")
                              .arg(panel.chkContent->isChecked())
                              .arg(panel.nxCbbContent->isVisible())
                              .arg(panel.BitBttnEXIF->isVisible())
                              .arg(panel.tntpnlEXIF->isVisible())
                              .arg(panel.PanelMp3->isVisible())
                              .arg(ranges->isVisible() && panel.chkDateSelect->isVisible() && panel.NumEdit1->isVisible());
    const QString wanted = QStringLiteral("%1%2%3%4%5%6")
                               .arg(step.content)
                               .arg(step.box)
                               .arg(step.button)
                               .arg(step.photo)
                               .arg(step.music)
                               .arg(step.dates);
    QVERIFY2(shown == wanted, qPrintable(QStringLiteral("%1: %2, wanted %3").arg(step.what, shown, wanted)));
  }
}

void TestSearch::requestTakenFromTheControls() {
  SearchWindow w;
  w.addDatabase("One", "aaaaaaaaaaaaa", {"/a/"}, {});
  w.addDatabase("Two", "bbbbbbbbbbbbb", {"/b/"}, {});
  w.addDatabase("Three", "ccccccccccccc", {"/c/"}, {});
  // Unchecks the second chooser row ("Two"), so the request should list only One and Three.
  w.form.chooser.setChecked(1, false);
  test::SearchTabParts& panel = w.tab;

  // One size-range case: the text and unit index of each box, and the byte bounds the request
  // should carry.
  struct Case {
    const char* name;
    const char* number1;
    int unit1;
    const char* number2;
    int unit2;
    int64_t min;
    int64_t max;
  };
  // Units step by 1024. 2 MB is 2 × 1048576 = 2097152 and 1 GB is 1073741824. A range of 5 KB to 1
  // KB is swapped into 1024..5120. Empty boxes give 0..0.
  const Case cases[] = {
      {.name = "units", .number1 = "2", .unit1 = SizeMB, .number2 = "1", .unit2 = SizeGB, .min = 2097152, .max = 1073741824},
      {.name = "reversed range", .number1 = "5", .unit1 = SizeKB, .number2 = "1", .unit2 = SizeKB, .min = 1024, .max = 5120},
      {.name = "empty boxes", .number1 = "", .unit1 = SizeKB, .number2 = "", .unit2 = SizeBytes, .min = 0, .max = 0},
      {.name = "bytes", .number1 = "0", .unit1 = SizeBytes, .number2 = "100", .unit2 = SizeBytes, .min = 0, .max = 100},
  };
  panel.chkSizeSelect->setChecked(true);
  for (const Case& c : cases) {
    panel.NumEdit1->setText(QString::fromLatin1(c.number1));
    panel.NumEdit2->setText(QString::fromLatin1(c.number2));
    panel.nxCbbSize1->setCurrentIndex(c.unit1);
    panel.nxCbbSize2->setCurrentIndex(c.unit2);
    const SearchRequest r = w.form.searchTab->takeRequest();
    QVERIFY2(r.SizeFilter, c.name);
    QVERIFY2(r.SizeMin == c.min && r.SizeMax == c.max, c.name);
    // takeRequest writes a value back into each empty box, so neither box is empty afterwards.
    QVERIFY2(!panel.NumEdit1->text().isEmpty() && !panel.NumEdit2->text().isEmpty(), c.name);
  }
  QCOMPARE(panel.NumEdit2->text(), QStringLiteral("100"));

  panel.chkDateSelect->setChecked(true);
  panel.nxdtpckrSearchDate1->setDate(QDate(2010, 4, 23));
  // The second date is a day before the first. The request swaps them into 22..23 April and starts
  // the range at midnight, with a time part of 0.
  panel.nxdtpckrSearchDate2->setDate(QDate(2010, 4, 22));
  panel.CaseSensitive1->setChecked(true);
  panel.chkContent->setChecked(true);
  panel.nxCbbContent->setEditText(QStringLiteral("pizza / cola"));
  // TntMenuItem2 is read as the whole-word option, while content case sensitivity stays off.
  panel.TntMenuItem2->setChecked(true);
  panel.edtArtist->setText(QStringLiteral("Led Zeppelin"));
  panel.edt3->setText(QStringLiteral("1.4"));
  // Flash index 1 is passed on as the text "On".
  panel.nxCbbFlash->setCurrentIndex(1);
  // An empty search box is read as "*", and that text is also put back into the box.
  panel.nxCbbSearch->setEditText(QString());

  const SearchRequest r = w.form.searchTab->takeRequest();
  QCOMPARE(r.QueryText, Text(u"*"));
  QCOMPARE(panel.nxCbbSearch->currentText(), QStringLiteral("*"));
  QVERIFY(r.CaseSensitive && r.DateFilter);
  CivilTime from = civilFromDateTime(r.DateFrom), to = civilFromDateTime(r.DateTo);
  QCOMPARE(from.day, 22);
  QCOMPARE(to.day, 23);
  QCOMPARE(timePart(r.DateFrom), 0.0);
  QVERIFY(r.content.ContentFilter && r.content.ContentWholeWord && !r.content.ContentCaseSensitive);
  QVERIFY(r.content.ContentMode == ContentKind::Text);
  QCOMPARE(r.content.ContentText, Text(u"pizza / cola"));
  QCOMPARE(r.content.Mp3.Artist, Text(u"Led Zeppelin"));
  QCOMPARE(r.content.Photo.FNumber.Min, Text(u"1.4"));
  QCOMPARE(r.content.Photo.Flash, Text(u"On"));
  // The checked databases, in the chooser's order.
  QCOMPARE(r.Databases.size(), size_t(2));
  QCOMPARE(r.Databases[0].RealName, Text(u"aaaaaaaaaaaaa"));
  QCOMPARE(r.Databases[1].Title, Text(u"Three"));

  // An empty search box runs "*" but adds nothing to the history.
  panel.nxCbbSearch->setEditText(QString());
  const int items = panel.nxCbbSearch->count();
  panel.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  QCOMPARE(panel.nxCbbSearch->currentText(), QStringLiteral("*"));
  // Running with an empty box searches "*" but leaves the history count as it was.
  QCOMPARE(panel.nxCbbSearch->count(), items);
}

void TestSearch::enterStopsARunningSearch() {
  SearchWindow w;
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/"}, {{.folder = 0, .name = "a.txt", .size = 1}});
  test::SearchTabParts& panel = w.tab;
  w.form.show();
  // The builder "writes": the search waits for it, so it is surely running
  // when Enter comes.
  w.form.runState.IndexWriting = true;
  searchFor(panel, QStringLiteral("a"));
  // SearchRunning is already set when the Enter key handling returns, and the button has turned
  // into "Stop".
  QVERIFY(w.form.runState.SearchRunning);
  QCOMPARE(panel.BitBttnSearch->text(), QStringLiteral("Stop"));
  // Waits until the search has taken a file to read, so the second Enter certainly meets a running
  // search.
  QTRY_VERIFY(!w.form.runState.SearchFile.empty());

  // Enter during a search stops it: SearchRunning clears, SearchStop is set and no rows are shown.
  QTest::keyClick(panel.nxCbbSearch->lineEdit(), Qt::Key_Return);
  QVERIFY(!w.form.runState.SearchRunning);
  QVERIFY(w.form.runState.SearchStop);
  QCOMPARE(panel.BitBttnSearch->text(), QStringLiteral("Search"));
  QCOMPARE(w.form.searchTab->results()->model()->rowCount(), 0);
  // Clears the writing flag before the next search; otherwise that search would wait for the
  // builder again.
  w.form.runState.IndexWriting = false;

  // The next click searches again.
  panel.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  QCOMPARE(w.form.searchTab->results()->model()->rowCount(), 1);
}

// The window paints the new rows in one go: its painting waits while a
// search runs, but never past the search, its stop, or a moment's wait.
void TestSearch::searchHoldsThePaintingOnlyBriefly() {
  SearchWindow w;
  // Enough rows that the grid reads them on a thread of its own, after the
  // search has ended.
  std::vector<std::string> names;
  // All the names are stored before any entry takes c_str() from them, so the vector does not
  // reallocate under the pointers held in files.
  for (int i = 0; i < 100000; ++i)
    names.push_back("f" + std::to_string(i) + ".dat");
  std::vector<IndexedFile> files{{.folder = 0, .name = "a.txt", .size = 1}};
  for (const std::string& name : names)
    files.push_back({.folder = 0, .name = name.c_str(), .size = 2});
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/"}, files);
  test::SearchTabParts& panel = w.tab;
  SearchTab& tab = *w.form.searchTab;
  ResultTableModel& rows = *tab.results()->model();
  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  QSignalSpy finished(&tab, &SearchTab::searchFinishedSignal);
  bool pendingAtEnd = false, heldAtEnd = false;
  // The handler records the model's pending state and the hold on painting at the moment the
  // search reports its end; the asserts below check these.
  connect(&tab, &SearchTab::searchFinishedSignal, this, [&] {
    pendingAtEnd = rows.hasPending();
    heldAtEnd = !tab.updatesEnabled();
  });
  // Every release below is the search's own, not the deadline's.
  tab.setPaintHoldMs(60000);

  // A search that ends at once paints when its rows are in.
  panel.nxCbbSearch->setEditText(QStringLiteral("a.txt"));
  panel.BitBttnSearch->click();
  // Painting is held from the click onward.
  QVERIFY(!tab.updatesEnabled());
  QVERIFY(finished.wait(5000));
  // A one-row search has its rows in by the time it ends, so nothing is pending and painting is
  // already released.
  QVERIFY(!pendingAtEnd && !heldAtEnd);
  QCOMPARE(rows.rowCount(), 1);

  // One whose rows are still being read paints when they are in.
  panel.nxCbbSearch->setEditText(QStringLiteral("*.dat"));
  panel.BitBttnSearch->click();
  QVERIFY(finished.wait(10000));
  // With 100000 rows still being read at the end, painting stays held until hasPending turns
  // false, and only then is it enabled.
  QVERIFY(pendingAtEnd && heldAtEnd);
  QTRY_VERIFY_WITH_TIMEOUT(!rows.hasPending(), 10000);
  QVERIFY(tab.updatesEnabled());
  QCOMPARE(rows.rowCount(), 100000);

  // Stopped, it paints at once. (The builder "writes", so the search waits.)
  w.form.runState.IndexWriting = true;
  panel.BitBttnSearch->click();
  // The first click starts a search that waits on the builder; the second click stops it and
  // releases painting at once.
  QVERIFY(!tab.updatesEnabled());
  panel.BitBttnSearch->click();
  QVERIFY(!w.form.runState.SearchRunning);
  QVERIFY(tab.updatesEnabled());

  // One that goes on shows itself running once the moment has passed.
  tab.setPaintHoldMs(50);
  panel.BitBttnSearch->click();
  QVERIFY(w.form.runState.SearchRunning);
  QVERIFY(!tab.updatesEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(tab.updatesEnabled(), 2000);
  QVERIFY(w.form.runState.SearchRunning);
  // Stops the waiting search, then clears the writing flag.
  panel.BitBttnSearch->click();
  w.form.runState.IndexWriting = false;
}

void TestSearch::emptyCatalogueSavesTheHistoryOnly() {
  SearchWindow w;
  test::SearchTabParts& panel = w.tab;
  w.form.show();
  searchFor(panel, QStringLiteral("lonely"));
  // Without databases no search starts, yet the query is still saved as the first history item,
  // and the Found label shows no count.
  QVERIFY(!w.form.runState.SearchRunning);
  QCOMPARE(panel.BitBttnSearch->text(), QStringLiteral("Search"));
  QCOMPARE(historyItems(w.form.paths.ini + "search.ini").first(), QStringLiteral("lonely"));
  QCOMPARE(w.tab.tntpnlFoundSearch->text(), QStringLiteral("Found:"));
}

void TestSearch::enterInTheBoxesSearches() {
  SearchWindow w;
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/"}, {{.folder = 0, .name = "a.txt", .size = 1}});
  test::SearchTabParts& panel = w.tab;
  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  ResultTableModel& rows = *w.form.searchTab->results()->model();
  // The query matches the one indexed file, so every Return that searches yields exactly one row.
  panel.nxCbbSearch->setEditText(QStringLiteral("a.txt"));

  struct Case {
    const char* name;
    QWidget* target;
    bool searches;
  };
  // Switches into each criteria mode before collecting that mode's boxes.
  panel.checkMp3Pop->trigger();
  const Case music[] = {{"edtTitle", panel.edtTitle, true}, {"edtComment", panel.edtComment, true}};
  panel.EXIF1->trigger();
  const Case photo[] = {{"edt1", panel.edt1, true}, {"edt12", panel.edt12, true}};
  panel.SearchTextPop->trigger();
  // Content is turned off, so the criteria texts are ignored and the name match alone decides the
  // row.
  panel.chkContent->setChecked(false);
  const Case text[] = {{"nxCbbContent", panel.nxCbbContent->lineEdit(), true},
                       {"nxdtpckrSearchDate1", panel.nxdtpckrSearchDate1, true},
                       {"nxdtpckrSearchDate2", panel.nxdtpckrSearchDate2, true},
                       {"NumEdit1", panel.NumEdit1, true},
                       {"NumEdit2", panel.NumEdit2, true},
                       {"nxCbbSize1", panel.nxCbbSize1, false}};
  // Clears the results first, so one row after the Return proves that this key started a new
  // search. The unit combo nxCbbSize1 is expected to start none.
  const auto press = [&](const Case& c) {
    w.form.searchTab->results()->clear();
    QCOMPARE(rows.rowCount(), 0);
    c.target->setFocus();
    QTest::keyClick(c.target, Qt::Key_Return);
    w.form.searchTab->waitForSearch();
    QVERIFY2(rows.rowCount() == (c.searches ? 1 : 0), c.name);
  };
  for (const Case& c : text)
    press(c);
  // The criteria panels' boxes too (their texts are ignored without "Content").
  panel.checkMp3Pop->trigger();
  panel.chkContent->setChecked(false);
  for (const Case& c : music)
    press(c);
  panel.EXIF1->trigger();
  panel.chkContent->setChecked(false);
  for (const Case& c : photo)
    press(c);
}

// The history does not complete a typed text: "rep" stays "rep" although
// "report.txt" is listed.
void TestSearch::typedPrefixIsSearchedAsTyped() {
  SearchWindow w;
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/"},
                {{.folder = 0, .name = "report.txt", .size = 1}, {.folder = 0, .name = "rep", .size = 1}});
  test::SearchTabParts& panel = w.tab;
  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  searchFor(panel, QStringLiteral("report.txt"));
  w.form.searchTab->waitForSearch();
  searchFor(panel, QStringLiteral("rep"));
  w.form.searchTab->waitForSearch();
  QCOMPARE(panel.nxCbbSearch->currentText(), QStringLiteral("rep"));
  // The typed "rep" becomes a new first item, ahead of "report.txt", instead of being replaced by
  // it.
  QCOMPARE(panel.nxCbbSearch->itemText(0), QStringLiteral("rep"));
  QCOMPARE(panel.nxCbbSearch->itemText(1), QStringLiteral("report.txt"));
}

void TestSearch::focusReturnsToTheControlUsedLast() {
  SearchWindow w;
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/"}, {{.folder = 0, .name = "a.txt", .size = 1}});
  test::SearchTabParts& panel = w.tab;
  w.form.show();
  w.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.form));
  panel.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  // Clicking the search button records focus code 3.
  QCOMPARE(int(w.form.searchTab->lastFocus()), 3);

  QTableView* grid = w.tab.nxtgrdResult;
  const QRect firstRow = grid->visualRect(grid->model()->index(0, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, firstRow.center());
  // A click on a result row records code 30. Leaving the search tab and coming back then puts
  // focus on the grid.
  QCOMPARE(int(w.form.searchTab->lastFocus()), 30);
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabSearch);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));

  // Boxes record their code when entered, check boxes and number boxes when
  // clicked; the tab gives the focus back to that control.
  struct Case {
    QWidget* control;
    int code;
    bool click;
  };
  const Case cases[] = {{panel.nxCbbSearch, 1, false},         {panel.chkContent, 5, true},
                        {panel.nxCbbContent, 6, false},        {panel.chkDateSelect, 9, true},
                        {panel.nxdtpckrSearchDate1, 10, false}, {panel.nxdtpckrSearchDate2, 11, false},
                        {panel.chkSizeSelect, 12, true},        {panel.NumEdit1, 13, true},
                        {panel.nxCbbSize1, 14, false},          {panel.NumEdit2, 15, true},
                        {panel.nxCbbSize2, 16, false}};
  for (const Case& c : cases) {
    const QByteArray name = c.control->objectName().toLatin1();
    grid->setFocus();
    // Resets the recorded code before each control, so the code checked afterwards can only come
    // from that control.
    w.form.searchTab->recordFocus(FocusCode::None);
    if (c.click)
      QTest::mouseClick(c.control, Qt::LeftButton, {}, QPoint(5, c.control->height() / 2));
    else
      c.control->setFocus(Qt::TabFocusReason);
    QVERIFY2(int(w.form.searchTab->lastFocus()) == c.code, name.constData());
    w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
    w.form.TntPageControl1->setCurrentWidget(w.form.tntTabSearch);
    // A combo or date box may pass focus to an inner editor, so focus on the control's direct
    // child is also accepted.
    QTRY_VERIFY2(QApplication::focusWidget() == c.control || QApplication::focusWidget()->parentWidget() == c.control,
                 name.constData());
  }
  // The options button records 8, which gives the focus to no control.
  w.form.searchTab->recordFocus(FocusCode::None);
  // Opens the options menu through its button; the menu is then hidden again before the code is
  // read.
  panel.BitBttnContent1->click();
  panel.tntpmnPopupMenuContent->hide();
  QCOMPARE(int(w.form.searchTab->lastFocus()), 8);
}

void TestSearch::chooserChecksMenuAndRestart() {
  // The temporary folder outlives both forms, so the second start reads what the first one left on
  // disk.
  test::TempDir home;
  // The databases have no packed index files to unpack; that notice is not
  // what this test is about.
  Dialogs::recordMessages([](const QString&) {});
  const auto titles = [](const std::vector<SearchDatabase>& dbs) {
    QStringList out;
    for (const SearchDatabase& db : dbs)
      out.append(QString::fromStdU16String(db.Title));
    return out;
  };
  {
    TMainForm form(AppPaths::forFolder(home.path()));
    // Three databases in the catalogue file, which the start reads.
    Catalogue written;
    for (const char16_t* title : {u"One", u"Two", u"Three"}) {
      DatabaseSettings s;
      s.title = title;
      s.include = u"/nowhere/;";
      s.startDate = s.startTime = nowDateTime();
      Text realName;
      QVERIFY(createDatabase(form.paths, written, s, &realName).ok());
      // Only indexed databases are offered for searching.
      IndexFinish indexed;
      // Gives the database a nonzero item count, which the comment above ties to whether it is
      // offered for searching.
      indexed.totalItems = 5;
      QVERIFY(finishIndexEntry(form.paths, written, realName, indexed).ok());
    }
    // startUp reads the catalogue written above, which puts the three databases in the chooser.
    form.startUp();
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    test::SearchTabParts tab(&form);
    QTableView* chooser = tab.nxtgrdSelectDBSearch;
    QCOMPARE(chooser->model()->rowCount(), 3);
    QCOMPARE(titles(form.searchTab->checkedDatabases()), (QStringList{"One", "Two", "Three"}));
    // Emits the view's doubleClicked signal directly on the title cell, without going through
    // mouse events.
    const auto doubleClick = [chooser](int row) {
      emit chooser->doubleClicked(chooser->model()->index(row, ChooserTableModel::ColDatabase));
    };
    // A double-click flips a row's check; a second one flips it back.
    doubleClick(1);
    doubleClick(0);
    doubleClick(0);
    // Row 1 was flipped once (off), and row 0 twice (back on), leaving One and Three checked.
    QCOMPARE(titles(form.searchTab->checkedDatabases()), (QStringList{"One", "Three"}));
    // A click in the chooser records it as the control used last.
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, {5, 5});
    QCOMPARE(int(form.searchTab->lastFocus()), 20);

    QAction* items = tab.popSelectDB->findChild<QAction*>(QStringLiteral("Items2"));
    QVERIFY(items && items->isChecked());
    // Items2 starts checked; triggering it hides the item-count column and unchecks the action.
    items->trigger();
    QVERIFY(chooser->isColumnHidden(ChooserTableModel::ColItems));
    // The first form is closed and destroyed at the end of the block, before the second one
    // starts.
    QVERIFY(form.close());
  }
  // The checks and the hidden column come back with the next start.
  TMainForm form(AppPaths::forFolder(home.path()));
  form.startUp();
  test::SearchTabParts tab(&form);
  QCOMPARE(titles(form.searchTab->checkedDatabases()), (QStringList{"One", "Three"}));
  QVERIFY(tab.nxtgrdSelectDBSearch->isColumnHidden(ChooserTableModel::ColItems));
  QVERIFY(!tab.popSelectDB->findChild<QAction*>(QStringLiteral("Items2"))->isChecked());

  // The chooser sorted by title: the checked rows are searched in the order shown.
  tab.nxtgrdSelectDBSearch->sortByColumn(ChooserTableModel::ColDatabase, Qt::DescendingOrder);
  // After a descending sort by title, the request follows the displayed order: Three before One.
  QCOMPARE(titles(form.searchTab->takeRequest().Databases), (QStringList{"Three", "One"}));
  Dialogs::recordMessages(nullptr);
}

void TestSearch::contentSearchDeliversRowByRow() {
  SearchWindow w;
  const std::string dir = w.home / "files/";
  test::writeFile(dir + "a.txt", "the needle is here");
  test::writeFile(dir + "b.txt", "nothing to see");
  test::writeFile(dir + "c.txt", "");
  test::writeFile(dir + "d.txt", "NEEDLE");
  // gone.txt is indexed but never written to disk, and c.txt is empty, so only a.txt and d.txt can
  // contain "needle".
  w.addDatabase("Files", "aaaaaaaaaaaaa", {dir},
                {{.folder = 0, .name = "a.txt", .size = 18},
                 {.folder = 0, .name = "b.txt", .size = 14},
                 {.folder = 0, .name = "c.txt", .size = 0},
                 {.folder = 0, .name = "d.txt", .size = 6},
                 {.folder = 0, .name = "gone.txt", .size = 5}});
  test::SearchTabParts& panel = w.tab;
  ResultTableModel& rows = *w.form.searchTab->results()->model();
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  panel.nxCbbSearch->setEditText(QStringLiteral("*.txt"));
  panel.chkContent->setChecked(true);
  panel.nxCbbContent->setEditText(QStringLiteral("needle"));
  panel.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();

  // Accepted files arrive in the match list's order.
  QCOMPARE(rows.rowCount(), 2);
  // One rowsInserted per accepted file shows the rows arrive one at a time, not in a single batch.
  // d.txt's "NEEDLE" matches because content case sensitivity is off.
  QCOMPARE(inserted.count(), 2);
  QCOMPARE(rows.name(0), Text(u"a.txt"));
  QCOMPARE(rows.name(1), Text(u"d.txt"));
  QCOMPARE(rows.fullPath(1), fromUtf8(dir + "d.txt"));
  QCOMPARE(w.tab.tntpnlFoundSearch->text(), QStringLiteral("Found: 2"));
  // The gauge spanned the match list (its moves reach the window at most
  // every 50 ms, so a pass this short may show none) and is back at rest.
  QCOMPARE(w.tab.GaugeContent->maximum(), 5);
  QCOMPARE(w.tab.GaugeContent->value(), 0);
  QVERIFY(!w.tab.GaugeContent->isTextVisible());
  QCOMPARE(w.form.searchTab->foundPhrases(), QStringList{QStringLiteral("needle")});
  QCOMPARE(panel.BitBttnSearch->text(), QStringLiteral("Search"));

  // A file pass over an empty match list leaves an empty bar, not a busy one.
  panel.nxCbbSearch->setEditText(QStringLiteral("nothing-like-this"));
  panel.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  QCOMPARE(rows.rowCount(), 0);
  // A range with maximum equal to minimum would make QProgressBar show a busy indicator; a
  // positive span keeps the bar empty.
  QVERIFY(w.tab.GaugeContent->maximum() > w.tab.GaugeContent->minimum());

  // The next search empties the phrases of the last one.
  panel.nxCbbSearch->setEditText(QStringLiteral("*.txt"));
  panel.chkContent->setChecked(false);
  panel.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  // Without content, all five name matches are shown, gone.txt included, and the phrases of the
  // content search are gone.
  QCOMPARE(rows.rowCount(), 5);
  QVERIFY(w.form.searchTab->foundPhrases().isEmpty());
}

// Creates the application object and runs the TestSearch slots, then returns QtTest's exit status.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
