/*
 * Tests the search results list: the grid's model (ResultTableModel), the ResultList around it,
 * and the buttons, menus and status captions of the search tab. Each case builds a SearchWindow
 * fixture, adds indexed databases through addDatabase and runs searchAll. It then drives the
 * grid's selection, buttons and menu actions, and checks the model's queries, the captions, the
 * clipboard and written files. URLs, messages, chosen file names, chosen folders and dialog
 * answers all pass through the Dialogs hooks. Cases clear the recording hooks with nullptr once
 * their checks are done, since the lambdas capture locals of the case.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "catalogue/CatalogueFile.h"
#include "core/Format.h"
#include "indexing/IndexEntry.h"
#include "indexing/IndexRun.h"
#include "indexing/FolderTable.h"
#include "results/FilePaths.h"
#include "results/PreviewPanel.h"
#include "support/HostileTree.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/SearchSink.h"
#include "catalogue/IndexTab.h"
#include "search/ResultsArea.h"
#include "search/TSearchPanel.h"
#include "indexing/VolumeRecord.h"
#include "ui/UiText.h"
#include "tst_searchFixture.h"

using namespace mrv;
using mrv::test::IndexedFile;
using mrv::test::SearchWindow;

namespace {

// 2^30 bytes, so entries of 3 * GB and 2 * GB give whole-number captions such as "Size: 3 GB" and,
// together, "Size: 5 GB".
constexpr int64_t GB = 1073741824;

// Searches every entry of the window's databases.
void searchAll(SearchWindow& w) {
  w.tab.nxCbbSearch->setEditText(QStringLiteral("*"));
  w.tab.BitBttnSearch->click();
  // Callers read the model right after this returns, so the wait is what makes rowCount and the
  // captions final.
  w.form.searchTab->waitForSearch();
}

// Clears first, then selects whole rows through the selection model, so the list reacts as it does
// to a user's selection. An empty list of rows leaves nothing selected.
void selectRows(QTableView* grid, std::initializer_list<int> rows) {
  grid->clearSelection();
  for (int row : rows)
    grid->selectionModel()->select(grid->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The local wall-clock seconds of a civil time, as the index stores dates.
int64_t wallSeconds(int y, int mo, int d, int h, int mi, int s) {
  // Fills the civil fields one by one and converts through dateTimeFromCivil and wallClockSeconds.
  // For example, wallSeconds(2010, 4, 22, 13, 5, 9) is the date exported below as "4/22/10 1:05:09
  // PM".
  CivilTime c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  return wallClockSeconds(dateTimeFromCivil(c));
}

}  // namespace

// Each private slot is one QtTest case; the cases run in declared order after initTestCase.
class TestResults : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    // The fixture's default answer for modal dialogs is set once for the whole run;
    // openingManyRowsAsksFirst sets it again after replacing it.
    test::answerModalDialogsNo();
    // en_US fixes the short date "M/d/yy", the 12-hour time and the captions that the expected
    // strings below are written against.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void rowsFromIndexLines();
  void selectionCounters();
  void sortRenumbersAndResetsIcons();
  void longSortsRunBehindTheGrid();
  void clipboardAndExportFile();
  void exportErrorNamesTheFile();
  void columnMenuAndWidthReset();
  void dragCarriesFileUrls();
  void rowMenuActsOnTheSelection();
  void statusLineInFifths();
  void languageChangeReachesMenusAndExport();
  void iconListStartsAgainPast350();
  void openingManyRowsAsksFirst();
  void batchesFollowTheChooserOrder();
  void nextSearchShowsNothingOfTheLast();
  void longBatchesReachTheGridInParts();
  void numberColumnWidensToItsNumbers();
  void buttonRowOpensCopiesMovesAndDeletes();
  void hostileNamesKeepTheirBytes();
  void actionsThatDoNothingSaySo();
  void rowsOfAnUnpluggedDiskNameTheDisk();
};

void TestResults::rowsFromIndexLines() {
  SearchWindow w;
  ResultTableModel& model = *w.form.searchTab->results()->model();
  // The tester checks the model's rules on every change for the whole case, including the
  // insertions the search makes.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/data/"},
                {{.folder = 0, .name = "archive.tar.gz", .size = 10},
                 {.folder = 0, .name = "Makefile", .size = 1},
                 {.folder = 0, .name = "photos.2009", .isFolder = true},
                 {.folder = 0, .name = "REPORT.PDF", .size = 2},
                 {.folder = 0, .name = "notes.docx", .size = 3},
                 {.folder = 7, .name = "lost.txt", .size = 4}});
  searchAll(w);
  // A folder number missing from the table: the row is left out, as a bare
  // name would be taken relative to the working folder.
  QCOMPARE(model.rowCount(), 5);
  QHash<QString, int> row;
  for (int r = 0; r < model.rowCount(); ++r)
    row.insert(QString::fromStdU16String(model.name(r)), r);
  // The extension is the part from the last dot only, so "archive.tar.gz" gives ".gz". A name with
  // no dot, like Makefile, gives an empty extension.
  QCOMPARE(model.extension(row["archive.tar.gz"]), Text(u".gz"));
  QCOMPARE(model.extension(row["Makefile"]), Text());
  // A folder row shows "Folder" as its extension even though "photos.2009" has a dot in its name.
  QCOMPARE(model.extension(row["photos.2009"]), Text(u"Folder"));
  QVERIFY(model.isFolder(row["photos.2009"]));
  QVERIFY(!row.contains(QStringLiteral("lost.txt")));
  QCOMPARE(model.fullPath(row["REPORT.PDF"]), Text(u"/data/REPORT.PDF"));
  // Makefile was given no date, so its row is expected to carry 1700000000 wall-clock seconds.
  QCOMPARE(model.date(row["Makefile"]), dateTimeFromWallClockSeconds(1700000000));

  // Colours by extension only when the option is on; even rows are grey.
  const auto colour = [&](const char* name) {
    return model.index(row[QLatin1String(name)], ResultTableModel::ColName).data(Qt::ForegroundRole);
  };
  // With the option off, no row has a foreground colour at all.
  QVERIFY(!colour("REPORT.PDF").isValid());
  w.form.searchTab->setColoredLines(true);
  // Once setColoredLines(true) is on, ".PDF" in capitals gets a colour. ".docx" and a folder row
  // get none.
  QCOMPARE(colour("REPORT.PDF").value<QColor>(), QColor(0xFF, 0, 0));
  QVERIFY(!colour("notes.docx").isValid());
  QVERIFY(!colour("photos.2009").isValid());
  // Rows count from 0, so row 0 is the first grey one and row 1 has no background.
  QCOMPARE(model.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF8, 0xF8, 0xF8));
  QVERIFY(!model.index(1, 3).data(Qt::BackgroundRole).isValid());
}

void TestResults::selectionCounters() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  QTableView* grid = w.tab.nxtgrdResult;

  // An empty list: "All" leaves both captions without numbers.
  list.btnSelectAllClick();
  // On an empty list, "All" selects nothing, and both captions keep their bare text.
  QCOMPARE(w.tab.tntpnlSizeSearch->text(), QStringLiteral("Size:"));
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected:"));

  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"},
                {{.folder = 0, .name = "a.iso", .size = 3 * GB},
                 {.folder = 0, .name = "b.iso", .size = 2 * GB},
                 {.folder = 0, .name = "c.txt", .size = 0}});
  searchAll(w);
  // After a search, "Selected:" shows 0, while "Size:" stays bare until something is selected.
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 0"));

  selectRows(grid, {0});
  QCOMPARE(w.tab.tntpnlSizeSearch->text(), QStringLiteral("Size: 3 GB"));
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 1"));
  selectRows(grid, {0, 1});
  // Rows 0 and 1 give 3 GB + 2 GB = 5 GB.
  QCOMPARE(list.selectedSizeTotal(), 5 * GB);
  QCOMPARE(w.tab.tntpnlSizeSearch->text(), QStringLiteral("Size: 5 GB"));
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 2"));
  list.btnSelectAllClick();
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 3"));
  // Selecting all three rows leaves the total at 5 GB because c.txt has size 0.
  QCOMPARE(list.selectedSizeTotal(), 5 * GB);
  list.btnSelectNoneClick();
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 0"));
  // Clearing the selection returns "Size:" to its bare caption, not to a zero size.
  QCOMPARE(w.tab.tntpnlSizeSearch->text(), QStringLiteral("Size:"));
  selectRows(grid, {2});
  // A selected row of size 0 still shows a size text, unlike an empty selection.
  QCOMPARE(w.tab.tntpnlSizeSearch->text(), QStringLiteral("Size: ") + QString::fromStdU16String(sizeText(0)));

  // "All" over rows whose sizes are all zero.
  SearchWindow zero;
  // A separate window, so that its database alone is searched; entries given no size count as 0.
  zero.addDatabase("Z", "zzzzzzzzzzzzz", {"/z/"}, {{.folder = 0, .name = "e1"}, {.folder = 0, .name = "e2"}});
  searchAll(zero);
  zero.form.searchTab->results()->btnSelectAllClick();
  QCOMPARE(zero.tab.tntpnlSizeSearch->text(), QStringLiteral("Size: 0") + QString::fromStdU16String(sizeText(0)));
  QCOMPARE(zero.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 2"));
}

void TestResults::sortRenumbersAndResetsIcons() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  ResultTableModel& model = *list.model();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"},
                {{.folder = 0, .name = "big", .size = 900},
                 {.folder = 0, .name = "small.txt", .size = 5},
                 {.folder = 0, .name = "mid.png", .size = 70},
                 {.folder = 0, .name = "Alpha.doc", .size = 300}});
  // The window is shown because icons are resolved only as rows are painted; resolvedIconRows
  // waits on that.
  w.form.resize(900, 600);
  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  searchAll(w);
  QTRY_VERIFY(model.resolvedIconRows() > 0);

  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColSize, Qt::AscendingOrder);
  // A sort drops every resolved icon (iconCount 0). The "#" column is renumbered 1..4 in the new
  // order rather than following its rows.
  QCOMPARE(model.iconCount(), 0);
  const int64_t ascending[] = {5, 70, 300, 900};
  for (int r = 0; r < 4; ++r) {
    QCOMPARE(model.index(r, ResultTableModel::ColNumber).data().toInt(), r + 1);
    QCOMPARE(model.size(r), ascending[r]);
  }
  // Icons come back as the rows are painted again.
  QTRY_VERIFY(model.resolvedIconRows() > 0);

  // A click on "#" sorts nothing and leaves the arrow on "Size ".
  QHeaderView* header = w.tab.nxtgrdResult->horizontalHeader();
  // A point 4 px inside the "#" section, so the click lands on that header and not on its
  // neighbour.
  const int numberAt = header->sectionViewportPosition(ResultTableModel::ColNumber) + 4;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, {numberAt, 10});
  // The sort indicator stays on Size and row 0 is still the 5-byte file, so "#" is not sortable.
  QCOMPARE(header->sortIndicatorSection(), int(ResultTableModel::ColSize));
  QCOMPARE(model.size(0), int64_t(5));

  // The selection and its count stay with their rows through a sort.
  selectRows(w.tab.nxtgrdResult, {0, 3});  // small.txt, big
  // Descending by name gives small.txt, mid.png, big, Alpha.doc. The rows selected before,
  // small.txt and big, are now rows 0 and 2, and their total is 5 + 900 = 905.
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColName, Qt::DescendingOrder);
  QCOMPARE(model.name(0), Text(u"small.txt"));
  QCOMPARE(model.name(3), Text(u"Alpha.doc"));
  QCOMPARE(list.selectedRows(), (std::vector<int>{0, 2}));  // small.txt, big
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 2"));
  QCOMPARE(list.selectedSizeTotal(), int64_t(905));
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColExtension, Qt::AscendingOrder);
  // Ascending by extension puts the row with an empty extension first.
  QCOMPARE(model.name(0), Text(u"big"));  // no extension sorts first
}

void TestResults::longSortsRunBehindTheGrid() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  ResultTableModel& model = *list.model();
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/", "/e/"},
                {{.folder = 0, .name = "big", .size = 900},
                 {.folder = 1, .name = "small.txt", .size = 5},
                 {.folder = 0, .name = "mid.png", .size = 70},
                 {.folder = 1, .name = "Alpha.doc", .size = 300}});
  searchAll(w);
  // With this set to 2, sorting these four rows runs behind the grid. sorting() is true right
  // after the request, and the rows keep their old order until it ends.
  model.setSortOnThreadFrom(2);
  QSignalSpy busy(&model, &ResultTableModel::sortBusy);

  // The grid keeps its rows until the sort is done, then shows them in
  // order, with the selection still on its rows.
  selectRows(w.tab.nxtgrdResult, {0, 1});  // /d/big, /d/mid.png
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColSize, Qt::AscendingOrder);
  QVERIFY(model.sorting());
  QCOMPARE(model.name(0), Text(u"big"));
  QTRY_VERIFY(!model.sorting());
  // One sort fires sortBusy twice.
  QCOMPARE(busy.count(), 2);
  const int64_t ascending[] = {5, 70, 300, 900};
  for (int r = 0; r < 4; ++r)
    QCOMPARE(model.size(r), ascending[r]);
  // The rows selected before the sort, big (900) and mid.png (70), are at 3 and 1 in the order 5,
  // 70, 300, 900.
  QCOMPARE(list.selectedRows(), (std::vector<int>{1, 3}));
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), QStringLiteral("Selected: 2"));

  // A sort asked for while one runs replaces it.
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColSize, Qt::DescendingOrder);
  // This request replaces the descending size sort before it finishes. The stable folder sort
  // therefore starts from the ascending size order small, mid, Alpha, big, and the /e/ rows come
  // out as small.txt then Alpha.doc.
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColFolder, Qt::DescendingOrder);
  QTRY_VERIFY(!model.sorting());
  QCOMPARE(model.folder(0), Text(u"/e/"));
  QCOMPARE(model.folder(1), Text(u"/e/"));
  QCOMPARE(model.name(0), Text(u"small.txt"));  // equal rows keep their order

  // Rows that come in while it runs are sorted with the others.
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColName, Qt::AscendingOrder);
  const Text title = u"Disk";
  FolderTable folders;
  folders.add(u"0", u"/late/");
  Text line;
  // One index line: folder key "0", name, not a folder, size 1, and the given date seconds.
  appendIndexLine(line, u"0", u"Aardvark", false, 1, 1262304000);
  // Row = rowCount() appends at the end while the name sort runs. Once the sort is done the row
  // sits in name order, and its path uses its own folder table ("/late/").
  model.appendRow({.Line = line, .Title = title, .Folders = folders, .DateLayout = EntryDateLayout::WallClockSeconds,
                   .Row = model.rowCount()});
  QTRY_VERIFY(!model.sorting());
  QCOMPARE(model.rowCount(), 5);
  QCOMPARE(model.name(0), Text(u"Aardvark"));
  QCOMPARE(model.name(1), Text(u"Alpha.doc"));
  QCOMPARE(model.fullPath(0), Text(u"/late/Aardvark"));

  // A new search drops a sort under way.
  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColName, Qt::DescendingOrder);
  searchAll(w);
  // The new search stops the running sort at once. The appended row is gone because only the
  // databases' four entries come back.
  QVERIFY(!model.sorting());
  QCOMPARE(model.rowCount(), 4);
}

void TestResults::clipboardAndExportFile() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  // The comma in the folder "/d/a,b/" and in the name "x,y.txt" shows how each output writes
  // fields that contain its separator.
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/", "/d/a,b/"},
                {{.folder = 0, .name = "docs", .isFolder = true, .date = wallSeconds(2010, 4, 22, 0, 0, 0)},
                 {.folder = 1, .name = "x,y.txt", .size = 1234567, .date = wallSeconds(2010, 4, 22, 13, 5, 9)},
                 {.folder = 0, .name = "zzz", .size = 1}});
  searchAll(w);
  QCOMPARE(list.model()->rowCount(), 3);
  // Nothing selected: neither button does anything.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  list.btnClipboardClick();
  // With no rows selected, the clipboard keeps what it held.
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

  w.tab.nxtgrdResult->sortByColumn(ResultTableModel::ColName, Qt::AscendingOrder);
  // Sorting by name puts the folder row "docs" at 0 and "x,y.txt" at 1, so the expected lines are
  // numbered 1 and 2.
  QCOMPARE(list.model()->name(0), Text(u"docs"));
  QCOMPARE(list.model()->name(1), Text(u"x,y.txt"));
  selectRows(w.tab.nxtgrdResult, {0, 1});

  // en_US: short date "M/d/yy", long time "h:mm:ss AP" (its zone left out).
  const QString midnight = QStringLiteral("4/22/10");
  const QString afternoon = QStringLiteral("4/22/10 1:05:09 PM");
  // Clipboard rows join the fields with commas as they stand, with no quoting, and end each row
  // with CRLF. The folder row shows size 0 and "Folder".
  const QString line1 = QStringLiteral("1,docs,/d/,Folder,0,") + midnight + QStringLiteral(",Disk\r\n");
  const QString line2 = QStringLiteral("2,x,y.txt,/d/a,b/,.txt,1234567,") + afternoon + QStringLiteral(",Disk\r\n");
  list.btnClipboardClick();
  QCOMPARE(QApplication::clipboard()->text(), line1 + line2);

  // The upper-case ".CSV" counts as an extension, so the file is written under exactly this name.
  const std::string path = w.home / "out.CSV";
  Dialogs::setNextFileName(QString::fromStdString(path));
  list.btnExportFilesClick();
  QCOMPARE(int(w.form.searchTab->lastFocus()), 46);
  // The export is tab-separated and opens with a header of the column captions, including "Size "
  // with its trailing space.
  const QString header = QStringLiteral("#\tName\tFolder\tExtension\tSize \tDate\tDatabase\r\n");
  const QString expected = header + QStringLiteral("1\tdocs\t/d/\tFolder\t0\t") + midnight +
                           QStringLiteral("\tDisk\r\n2\tx,y.txt\t/d/a,b/\t.txt\t1234567\t") + afternoon +
                           QStringLiteral("\tDisk\r\n");
  // The file starts with the FF FE byte-order mark, followed by the text's UTF-16 code units as
  // stored in memory.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2);
  QCOMPARE(QByteArray::fromStdString(test::readFile(path)), bytes);

  // A name without extension gets ".csv"; the dialog cancelled writes nothing.
  Dialogs::setNextFileName(QString::fromStdString(w.home / "plain"));
  list.btnExportFilesClick();
  QVERIFY(fileExists(w.home / "plain.csv"));
  Dialogs::setNextFileName(QString());
  list.btnExportFilesClick();
}

void TestResults::exportErrorNamesTheFile() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"}, {{.folder = 0, .name = "a.txt", .size = 1}});
  searchAll(w);
  list.btnSelectAllClick();
  QString message;
  // The shown message is captured as text so its wording can be checked.
  Dialogs::recordMessages([&](const QString& text) { message = text; });
  // The folder does not exist, so the file cannot be created.
  const std::string target = w.home / "no-such-folder/list.csv";
  Dialogs::setNextFileName(QString::fromStdString(target));
  list.btnExportFilesClick();
  Dialogs::recordMessages(nullptr);
  QVERIFY2(message.startsWith(QStringLiteral("Cannot create file \"") + QString::fromStdString(target) +
                              QStringLiteral("\". ")),
           qPrintable(message));
  QVERIFY(message.size() > QString::fromStdString(target).size() + 22);
  // A failed export leaves no file behind.
  QVERIFY(!fileExists(target));
}

void TestResults::columnMenuAndWidthReset() {
  SearchWindow w;
  // The header menu's "Folder1" action starts checked and toggles whether the Folder column is
  // hidden.
  QAction* folder = w.tab.MenuHeaderResults->findChild<QAction*>(QStringLiteral("Folder1"));
  QVERIFY(folder && folder->isChecked());
  folder->trigger();
  QVERIFY(!folder->isChecked());
  QVERIFY(w.tab.nxtgrdResult->isColumnHidden(ResultTableModel::ColFolder));
  folder->trigger();
  QVERIFY(!w.tab.nxtgrdResult->isColumnHidden(ResultTableModel::ColFolder));

  QHeaderView* header = w.tab.nxtgrdResult->horizontalHeader();
  QCOMPARE(header->sectionSize(ResultTableModel::ColName), 120);
  const int extension = header->sectionSize(ResultTableModel::ColExtension);
  // A double-click on the information panel sets each column back to its default width. The
  // Extension column keeps the width it had, and Name goes from 120 to 200.
  QTest::mouseDClick(w.form.tntpnlPanelInfo, Qt::LeftButton);
  QCOMPARE(header->sectionSize(ResultTableModel::ColNumber), 50);
  QCOMPARE(header->sectionSize(ResultTableModel::ColName), 200);
  QCOMPARE(header->sectionSize(ResultTableModel::ColFolder), 300);
  QCOMPARE(header->sectionSize(ResultTableModel::ColSize), 100);
  QCOMPARE(header->sectionSize(ResultTableModel::ColDate), 150);
  QCOMPARE(header->sectionSize(ResultTableModel::ColDatabase), 100);
  QCOMPARE(header->sectionSize(ResultTableModel::ColExtension), extension);
  QCOMPARE(header->sectionSize(ResultTableModel::ColIcon), 22);
}

void TestResults::dragCarriesFileUrls() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"},
                {{.folder = 0, .name = "one.txt", .size = 1}, {.folder = 0, .name = "two words.txt", .size = 1}});
  searchAll(w);
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  w.tab.nxtgrdResult->setFocus();
  // Return with no row selected opens nothing.
  QTest::keyClick(w.tab.nxtgrdResult, Qt::Key_Return);  // nothing selected: nothing opens
  QVERIFY(opened.isEmpty());
  list.btnSelectAllClick();
  // selectedIndexes holds one index per cell of each selected row, yet the drag data carries one
  // file URL per row: two rows give two URLs.
  std::unique_ptr<QMimeData> data(list.model()->mimeData(w.tab.nxtgrdResult->selectionModel()->selectedIndexes()));
  QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/one.txt")),
                                      QUrl::fromLocalFile(QStringLiteral("/d/two words.txt"))}));
  QVERIFY(list.model()->supportedDragActions() & Qt::MoveAction);
  // The current cell and the selection are both on row 1, so Return opens only "two words.txt".
  w.tab.nxtgrdResult->setCurrentIndex(list.model()->index(1, 2));
  selectRows(w.tab.nxtgrdResult, {1});
  QTest::keyClick(w.tab.nxtgrdResult, Qt::Key_Return);
  Dialogs::recordUrls(nullptr);
  QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/two words.txt"))}));
}

void TestResults::rowMenuActsOnTheSelection() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  const std::string dir = w.home / "files/";
  test::writeFile(dir + "keep.txt", "k");
  test::writeFile(dir + "drop me.txt", "d");
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {dir},
                {{.folder = 0, .name = "drop me.txt", .size = 1}, {.folder = 0, .name = "keep.txt", .size = 1}});
  searchAll(w);
  QCOMPARE(list.model()->rowCount(), 2);
  const auto action = [&](const char* name) {
    QAction* a = w.tab.popResults->findChild<QAction*>(QLatin1String(name));
    if (!a)
      qFatal("no menu item %s", name);
    return a;
  };
  QStringList captions;
  // The captions are collected in menu order, with separators skipped.
  for (QAction* a : w.tab.popResults->actions())
    if (!a->isSeparator())
      captions.append(a->text());
  QCOMPARE(captions, (QStringList{"Open", "Open Containing Folder", "Copy", "Copy Path", "Move to Trash", "Duplicates",
                                  "Duplicates by Content"}));

  selectRows(w.tab.nxtgrdResult, {0, 1});
  action("actCopyPath")->trigger();
  const QString dropped = QString::fromStdString(dir + "drop me.txt");
  const QString kept = QString::fromStdString(dir + "keep.txt");
  // "Copy Path" puts one full path per line, joined by '\n' with no trailing newline.
  QCOMPARE(QApplication::clipboard()->text(), dropped + u'\n' + kept);
  action("actCopy")->trigger();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  QCOMPARE(copied->urls(), (QList<QUrl>{QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(kept)}));
  // Besides the URLs, "Copy" writes the GNOME copied-files format with the "copy" verb, so a paste
  // copies rather than moves.
  QVERIFY(copied->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\n"));

  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  action("actOpen")->trigger();
  action("actOpenFolder")->trigger();
  Dialogs::recordUrls(nullptr);
  // "Open" opens each selected file. "Open Containing Folder" opens their shared folder once,
  // although two rows are selected.
  QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(kept),
                                QUrl::fromLocalFile(QString::fromStdString(dir))}));

  // The trash of this test's own home; the row stays in the list.
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  test::makeDirs(w.home / "share/");
  // The freedesktop trash lives under XDG_DATA_HOME, so pointing it at the test's home makes the
  // file land in share/Trash/files. The old value is put back right after the one trigger.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(w.home / "share"));
  selectRows(w.tab.nxtgrdResult, {0});
  action("actMoveToTrash")->trigger();
  qputenv("XDG_DATA_HOME", dataHome);
  QVERIFY(!fileExists(dir + "drop me.txt"));
  QVERIFY(fileExists(dir + "keep.txt"));
  QVERIFY(fileExists(w.home / "share/Trash/files/drop me.txt"));
  // The trashed row stays in the list.
  QCOMPARE(list.model()->rowCount(), 2);
}

void TestResults::buttonRowOpensCopiesMovesAndDeletes() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  const std::string dir = w.home / "files/";
  test::writeFile(dir + "a.txt", "file");
  test::writeFile(dir + "sub/inner.txt", "inner");
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {dir},
                {{.folder = 0, .name = "a.txt", .size = 4}, {.folder = 0, .name = "sub", .isFolder = true}});
  searchAll(w);
  QCOMPARE(list.model()->rowCount(), 2);
  selectRows(w.tab.nxtgrdResult, {0, 1});
  // With rows selected, all four buttons are enabled.
  for (QPushButton* b : {w.tab.btnOpenFolder, w.tab.btnCopyFiles, w.tab.btnMoveFiles, w.tab.btnDeleteFiles})
    QVERIFY(b->isEnabled());

  // "Open": the containing folder, once per selected row.
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  w.tab.btnOpenFolder->click();
  Dialogs::recordUrls(nullptr);
  const QUrl folderUrl = QUrl::fromLocalFile(QString::fromStdString(dir));
  // Unlike the row menu, the "Open" button opens the containing folder once per selected row: two
  // rows in one folder give the same URL twice.
  QCOMPARE(opened, (QList<QUrl>{folderUrl, folderUrl}));

  // "Copy": a cancelled choice does nothing; a folder row copies its tree.
  Dialogs::setNextFolder(QString());
  w.tab.btnCopyFiles->click();
  const std::string copies = w.home / "copies/", moved = w.home / "moved/";
  test::makeDirs(copies);
  test::makeDirs(moved);
  Dialogs::setNextFolder(QString::fromStdString(copies));
  w.tab.btnCopyFiles->click();
  QCOMPARE(test::readFile(copies + "a.txt"), std::string("file"));
  // The folder row "sub" copies its whole tree, inner.txt included, and the source stays in place.
  QCOMPARE(test::readFile(copies + "sub/inner.txt"), std::string("inner"));
  QVERIFY(fileExists(dir + "a.txt"));

  // "Delete" asks first, with the button's caption; declining keeps all.
  QDialog* asked = nullptr;
  // Each dialog opened from here on is recorded and rejected, until the answer is replaced.
  Dialogs::setStandingAnswer([&](QDialog* d) {
    asked = d;
    return int(QDialog::Rejected);
  });
  w.tab.btnDeleteFiles->click();
  // The confirmation is the delete form, titled with the button's own caption; the rejection keeps
  // both files.
  QVERIFY(asked && asked->objectName() == QLatin1String("TDeleteFilesForm"));
  QCOMPARE(asked->windowTitle(), w.tab.btnDeleteFiles->text());
  QVERIFY(fileExists(dir + "a.txt") && fileExists(dir + "sub/inner.txt"));

  // "Move": the sources go; the rows stay listed.
  Dialogs::setNextFolder(QString::fromStdString(moved));
  w.tab.btnMoveFiles->click();
  QVERIFY(!fileExists(dir + "a.txt") && !fileExists(dir + "sub/inner.txt"));
  QCOMPARE(test::readFile(moved + "sub/inner.txt"), std::string("inner"));
  // After the move the files are gone from their folder but both rows stay listed.
  QCOMPARE(list.model()->rowCount(), 2);

  // Deleting rows whose files are gone names them instead of keeping quiet.
  QStringList messages;
  Dialogs::recordMessages([&](const QString& m) { messages.append(m); });
  // The delete confirmation is accepted, but both files have already been moved away.
  Dialogs::setNextAnswer([](QDialog*) { return int(QDialog::Accepted); });
  w.tab.btnDeleteFiles->click();
  Dialogs::recordMessages(nullptr);
  QCOMPARE(messages.size(), 1);
  // The single message reports the count of selected rows whose files are gone and names them.
  QVERIFY2(messages[0].startsWith(QStringLiteral("2 of the selected")) && messages[0].contains("a.txt"),
           qPrintable(messages[0]));
}

void TestResults::statusLineInFifths() {
  SearchWindow w;
  w.form.show();
  // Wide enough for a long value of each kind in a fifth.
  w.tab.tntpnlPanelStatus->resize(603, 24);
  int x = 0;
  for (QWidget* panel : {static_cast<QWidget*>(w.tab.tntpnlFoundSearch), static_cast<QWidget*>(w.tab.tntpnlTimeSearch),
                         static_cast<QWidget*>(w.tab.tntpnlSizeSearch),
                         static_cast<QWidget*>(w.tab.tntpnlSelectedSearch)}) {
    QCOMPARE(panel->x(), x);
    QCOMPARE(panel->width(), 120);
    x += 120;
  }
  auto* gauge = test::child<QWidget>(&w.form, "tntpnlPanelGauge");
  QCOMPARE(gauge->x(), 480);
  QCOMPARE(gauge->width(), 123);
}

void TestResults::languageChangeReachesMenusAndExport() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"}, {{.folder = 0, .name = "a.txt", .size = 1}});
  searchAll(w);
  // Three interface texts are replaced before retranslate() so that the new captions can be seen
  // to reach each place.
  interfaceTexts().set("08000300"_text, u"Nummer");
  interfaceTexts().set("01000110"_text, u"Nom");
  interfaceTexts().set("01000235"_text, u"Presse-papiers");
  w.form.searchTab->retranslate();
  const auto caption = [](QMenu* menu, const char* item) {
    return menu->findChild<QAction*>(QLatin1String(item))->text();
  };
  QCOMPARE(caption(w.tab.MenuHeaderResults, "Number1"), QStringLiteral("Nummer"));
  QCOMPARE(caption(w.tab.MenuHeaderResults, "Name1"), QStringLiteral("Nom"));
  // One text serves both the header menu's "Number1" and the database chooser's "Number2".
  QCOMPARE(caption(w.tab.popSelectDB, "Number2"), QStringLiteral("Nummer"));
  QCOMPARE(w.tab.btnClipboard->text(), QStringLiteral("Presse-papiers"));
  QCOMPARE(list.model()->headerData(ResultTableModel::ColName, Qt::Horizontal, Qt::DisplayRole).toString(),
           QStringLiteral("Nom"));

  // The export writes the header captions of the language in use.
  list.btnSelectAllClick();
  Dialogs::setNextFileName(QString::fromStdString(w.home / "list.csv"));
  list.btnExportFilesClick();
  // The built-in texts are restored before the file is read, so later cases see the default
  // captions.
  interfaceTexts().resetToBuiltIn();
  const std::string bytes = test::readFile(w.home / "list.csv");
  // Only the Name caption was replaced, so "Folder" stays in its built-in wording in the exported
  // header.
  QVERIFY(bytes.starts_with("\xFF\xFE" + test::utf16le("#\tNom\tFolder\t")));
}

void TestResults::iconListStartsAgainPast350() {
  SearchWindow w;
  ResultTableModel& model = *w.form.searchTab->results()->model();
  std::vector<IndexedFile> files;
  std::vector<std::string> names;
  // The names are kept alive in this vector because each IndexedFile holds only a pointer to its
  // name's characters.
  names.reserve(400);
  for (int i = 0; i < 400; ++i)
    names.push_back("f" + std::to_string(1000 + i) + ".txt");
  for (const std::string& name : names)
    files.push_back({.folder = 0, .name = name.c_str(), .size = 1});
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"}, files);
  searchAll(w);
  QCOMPARE(model.rowCount(), 400);
  const auto paint = [&](int row) { return model.index(row, ResultTableModel::ColIcon).data(Qt::DecorationRole); };
  // Painting rows 0..350 gives 351 icons, one per painted row.
  for (int row = 0; row < 351; ++row)
    QVERIFY(!paint(row).value<QIcon>().isNull());
  QCOMPARE(model.iconCount(), 351);
  // The next cell painted finds more than 350 images and starts the list
  // again; a row resolved since then adds nothing when painted again.
  paint(351);
  QCOMPARE(model.iconCount(), 1);
  QCOMPARE(model.resolvedIconRows(), 1);
  paint(351);
  // Painting row 351 again adds nothing; row 352 adds one, which makes 2.
  paint(352);
  QCOMPARE(model.iconCount(), 2);
}

void TestResults::numberColumnWidensToItsNumbers() {
  SearchWindow w;
  QTableView* grid = w.tab.nxtgrdResult;
  // With no rows the "#" column is 16 px wide.
  QCOMPARE(grid->columnWidth(ResultTableModel::ColNumber), 16);
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i)
    names.push_back("f" + std::to_string(i) + ".txt");
  std::vector<IndexedFile> files;
  for (const std::string& name : names)
    files.push_back({.folder = 0, .name = name.c_str(), .size = 1});
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"}, files);
  searchAll(w);
  QCOMPARE(w.form.searchTab->results()->model()->rowCount(), 120);
  const int fitted = grid->columnWidth(ResultTableModel::ColNumber);
  // After 120 rows the column is wider than the text "120" in the grid's font.
  QVERIFY2(fitted > grid->fontMetrics().horizontalAdvance(QStringLiteral("120")), qPrintable(QString::number(fitted)));
  // A width the user made wider stays through the next search.
  grid->setColumnWidth(ResultTableModel::ColNumber, 90);
  searchAll(w);
  // A width set by the user is kept when the next search runs.
  QCOMPARE(grid->columnWidth(ResultTableModel::ColNumber), 90);
}

void TestResults::openingManyRowsAsksFirst() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i)
    names.push_back("f" + std::to_string(10 + i));
  std::vector<IndexedFile> files;
  for (const std::string& name : names)
    files.push_back({.folder = 0, .name = name.c_str(), .size = 1});
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"}, files);
  searchAll(w);
  int opened = 0;
  int asked = 0;
  int answer = QMessageBox::No;
  Dialogs::recordUrls([&](const QUrl&) { ++opened; });
  Dialogs::setStandingAnswer([&](QDialog*) {
    ++asked;
    return answer;
  });
  struct Case {
    int rows;
    int answer;
    int asked;
    int opened;
  };
  // 15 rows open without asking. At 16 rows the question comes first: "No" opens none of them and
  // "Yes" opens all 16.
  const Case cases[] = {{15, QMessageBox::No, 0, 15}, {16, QMessageBox::No, 1, 0}, {16, QMessageBox::Yes, 1, 16}};
  for (const Case& c : cases) {
    opened = asked = 0;
    answer = c.answer;
    w.tab.nxtgrdResult->clearSelection();
    // The first c.rows rows are selected in one range, so openSelected sees exactly that count.
    w.tab.nxtgrdResult->selectionModel()->select(
        QItemSelection(list.model()->index(0, 0), list.model()->index(c.rows - 1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.openSelected();
    QCOMPARE(asked, c.asked);
    QCOMPARE(opened, c.opened);
  }
  Dialogs::recordUrls(nullptr);
  // The standing answer captured this case's locals, so the fixture's default answer is put back
  // before they go out of scope.
  test::answerModalDialogsNo();
}

void TestResults::batchesFollowTheChooserOrder() {
  SearchWindow w;
  ResultTableModel& model = *w.form.searchTab->results()->model();
  // "Zeta" is searched first because the chooser lists it first.
  w.addDatabase("Zeta", "zzzzzzzzzzzzz", {"/z/"}, {{.folder = 0, .name = "b"}, {.folder = 0, .name = "a"}});
  w.addDatabase("Alpha", "aaaaaaaaaaaaa", {"/a/"}, {{.folder = 0, .name = "c"}});
  w.addDatabase("Empty", "eeeeeeeeeeeee", {"/e/"}, {});
  // Batches come in chooser order. Within Zeta the rows show as a then b, although its index holds
  // b first, and the empty database adds nothing.
  searchAll(w);
  QCOMPARE(model.rowCount(), 3);
  QStringList shown;
  for (int row = 0; row < 3; ++row)
    shown.append(QString::fromStdU16String(model.database(row) + u':' + model.name(row)));
  QCOMPARE(shown, (QStringList{"Zeta:a", "Zeta:b", "Alpha:c"}));
  QCOMPARE(w.tab.tntpnlFoundSearch->text(), QStringLiteral("Found: 3"));
}

// The next search fills the last search's row table again: nothing of the
// rows before (their folder, size, kind or note) may show through.
void TestResults::nextSearchShowsNothingOfTheLast() {
  SearchWindow w;
  ResultTableModel& model = *w.form.searchTab->results()->model();
  w.addDatabase("Disk", "ddddddddddddd", {"/one/", "/two/"},
                {{.folder = 0, .name = "a.bin", .size = 100},
                 {.folder = 0, .name = "b.bin", .size = 200},
                 {.folder = 0, .name = "sub", .isFolder = true},
                 {.folder = 1, .name = "c.txt", .size = 3},
                 {.folder = 1, .name = "d.txt", .size = 4},
                 {.folder = 1, .name = "e.txt", .size = 5}});
  searchAll(w);
  QCOMPARE(model.rowCount(), 6);
  // Each of the six rows is given note 0 so that the next search can show whether any note
  // remains.
  model.setNotes(QStringLiteral("Note"), {{QStringLiteral("old"), QColor(Qt::red)}}, std::vector<int32_t>(6, 0));
  w.tab.nxCbbSearch->setEditText(QStringLiteral("*.txt"));
  w.tab.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  QCOMPARE(model.rowCount(), 3);
  const QStringList names{"c.txt", "d.txt", "e.txt"};
  // Only the three /two/ files match "*.txt". Each must show its own path, its size 3 + row, no
  // folder flag and no note (-1).
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(QString::fromStdU16String(model.name(row)), names[row]);
    QCOMPARE(model.fullPath(row), Text(u"/two/") + names[row].toStdU16String());
    QCOMPARE(model.size(row), int64_t{3} + row);
    QVERIFY(!model.isFolder(row));
    QCOMPARE(model.noteOf(row), -1);
  }
}

// A long batch reaches the grid a part per turn of the event loop; the
// grid's rows are always the first of the list, in its order, whatever
// comes in meanwhile, and "a batch came in" is said once they are all there.
void TestResults::longBatchesReachTheGridInParts() {
  ResultList list;
  ResultTableModel& model = *list.model();
  // The grid's viewport tells whether the view paints: updates are held off while rows are
  // pending.
  QWidget* gridPaper = list.findChild<QTableView*>(QStringLiteral("nxtgrdResult"))->viewport();
  auto tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  // At most two rows reach the grid at once; the rest wait for later turns of the event loop.
  model.setShowRowsAtOnce(2);
  QSignalSpy appended(&model, &ResultTableModel::batchAppended);
  const Text title = u"Disk";
  FolderTable folders;
  folders.add(u"0", u"/d/");
  const auto batch = [&](const char* prefix, int count) {
    MatchList matches;
    for (int i = 0; i < count; ++i) {
      Text line;
      // Line i has size i and a fixed date, so the sort by size below has known values.
      appendIndexLine(line, u"0", fromUtf8(prefix) + numberText(i), false, i, 1262304000);
      matches.add(line);
    }
    SearchBatch b{title, title, matches, folders, EntryDateLayout::WallClockSeconds, 0, {}};
    model.appendBatch(b);
  };
  const auto names = [&model] {
    QStringList all;
    for (int row = 0; row < model.rowCount(); ++row)
      all.append(QString::fromStdU16String(model.name(row)));
    return all.join(u' ');
  };

  batch("a", 5);
  // Only 2 of the 5 rows are shown at once; the other 3 are pending.
  QCOMPARE(model.rowCount(), 2);
  QVERIFY(model.hasPending());
  QVERIFY(!gridPaper->updatesEnabled());  // it paints once all are in
  // Batch b queues behind a's 3 pending rows, so it does not reach the grid yet.
  batch("b", 2);  // behind the rows still to show
  QCOMPARE(model.rowCount(), 2);
  QCOMPARE(appended.count(), 0);
  QTRY_VERIFY(!model.hasPending());
  // Once the event loop has run, all seven rows are in, in arrival order.
  QCOMPARE(names(), QStringLiteral("a0 a1 a2 a3 a4 b0 b1"));
  // batchAppended comes once, only after both batches are fully shown.
  QTRY_COMPARE(appended.count(), 1);
  QVERIFY(gridPaper->updatesEnabled());

  // Waiting for the rows shows them all at once.
  batch("c", 3);
  // Batch c shows 2 of its 3 rows at once, which makes 7 + 2 = 9.
  QCOMPARE(model.rowCount(), 9);
  // finishPending shows the rest now, giving 10 rows and the second signal.
  model.finishPending();
  QCOMPARE(model.rowCount(), 10);
  QVERIFY(!model.hasPending());
  QCOMPARE(appended.count(), 2);

  // A row for a place among them, and a sort, come after every row before.
  // (The tester would take the "#" of the rows below an insertion, which
  // renumber, for changed data.)
  tester.reset();
  batch("d", 3);
  Text line;
  appendIndexLine(line, u"0", u"one", false, 100, 1262304000);
  // Rows 10 and 11 are d0 and d1 and d2 is pending. The pending row is placed first, then "one"
  // goes in at 11 ahead of d1, making 14 rows.
  model.appendRow({.Line = line, .Title = title, .Folders = folders, .DateLayout = EntryDateLayout::WallClockSeconds,
                   .Row = 11});
  QCOMPARE(model.rowCount(), 14);
  QCOMPARE(names(), QStringLiteral("a0 a1 a2 a3 a4 b0 b1 c0 c1 c2 d0 one d1 d2"));
  batch("e", 3);
  // Batch e shows 2 of its 3 rows, which makes 16.
  QCOMPARE(model.rowCount(), 16);
  model.sort(ResultTableModel::ColSize, Qt::DescendingOrder);
  // The sort first takes in the pending e2 (17 rows). "one", of size 100, is the largest of all,
  // so it leads the descending order.
  QCOMPARE(model.rowCount(), 17);
  QCOMPARE(model.name(0), Text(u"one"));
  QVERIFY(!model.hasPending());

  // A new search lets the rest go.
  batch("f", 5);
  // clear() drops the 5 pending rows of batch f and lets the view paint again.
  model.clear();
  QCOMPARE(model.rowCount(), 0);
  QVERIFY(!model.hasPending());
  QVERIFY(gridPaper->updatesEnabled());
  const int said = appended.count();
  // Nothing left from the dropped batch comes in later: no rows and no further signal.
  QTest::qWait(20);
  QCOMPARE(model.rowCount(), 0);
  QCOMPARE(appended.count(), said);
}

// The class's Q_OBJECT is declared in this .cpp, so its moc output is included here. The slots
// defined further down are members like the others.
QTEST_MAIN(TestResults)
#include "tst_results.moc"

// Every name a disk can hold is listed once, shown with pictures for its
// control characters, and acted on by its real bytes.
void TestResults::hostileNamesKeepTheirBytes() {
  SearchWindow w;
  ResultList& list = *w.form.searchTab->results();
  const std::string root = w.home / "tree/";
  const std::set<std::string> tree = test::makeHostileTree(root);
  DatabaseSettings s;
  s.title = u"Hostile";
  // The include list ends each folder with ';'.
  s.include = fromFsName(root) + u";";
  s.startDate = s.startTime = nowDateTime();
  QVERIFY(createDatabase(w.form.paths, w.form.catalogue, s).ok());
  QSignalSpy finished(w.form.indexTab->indexRun(), &IndexRun::finished);
  test::child<QToolButton>(&w.form, "btnIndex")->click();
  // Indexing runs in the background, so the case waits for IndexRun::finished for up to 20 s.
  QVERIFY(finished.wait(20000));
  searchAll(w);

  std::set<std::string> listed;
  int lineFeedRow = -1, latin1Row = -1;
  for (int row = 0; row < list.model()->rowCount(); ++row) {
    const std::string path = toFsName(list.model()->fullPath(row));
    // Each listed path, turned back into file system bytes, must be unique. Together with the next
    // checks, the listed set must equal the tree.
    QVERIFY2(listed.insert(path).second, path.c_str());
    if (path == root + "nl\nname.txt")
      lineFeedRow = row;
    if (path == root + "caf\xE9.txt")
      latin1Row = row;
  }
  for (const std::string& path : tree)
    QVERIFY2(listed.count(path), ("not listed: " + path).c_str());
  QCOMPARE(listed.size(), tree.size());
  QVERIFY(lineFeedRow >= 0 && latin1Row >= 0);
  const auto shown = [&](int row, int column) { return list.model()->index(row, column).data().toString(); };
  // A line feed in a name is shown as the Unicode control picture U+240A.
  QCOMPARE(shown(lineFeedRow, ResultTableModel::ColName), QString::fromUtf8("nl\u240Aname.txt"));
  // A byte that is not valid UTF-8 is shown as U+FFFD, while the path kept for actions stays the
  // real bytes.
  QCOMPARE(shown(latin1Row, ResultTableModel::ColName), QString::fromUtf8("caf\uFFFD.txt"));

  // Opened, copied to the clipboard, dragged and copied on the disk by its bytes.
  selectRows(w.tab.nxtgrdResult, {lineFeedRow});
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  w.tab.popResults->findChild<QAction*>(QStringLiteral("actOpen"))->trigger();
  Dialogs::recordUrls(nullptr);
  QCOMPARE(opened.size(), 1);
  // The opened URL leads back to the name with its real line feed, not to its displayed form.
  QCOMPARE(pathOfUrl(opened[0]).toStdString(), root + "nl\nname.txt");
  w.tab.popResults->findChild<QAction*>(QStringLiteral("actCopy"))->trigger();
  QCOMPARE(pathOfUrl(QApplication::clipboard()->mimeData()->urls().value(0)).toStdString(), root + "nl\nname.txt");
  std::unique_ptr<QMimeData> dragged(list.model()->mimeData({list.model()->index(latin1Row, 2)}));
  QCOMPARE(pathOfUrl(dragged->urls().value(0)).toStdString(), root + "caf\xE9.txt");
  const std::string copies = w.home / "copies/";
  test::makeDirs(copies);
  Dialogs::setNextFolder(QString::fromStdString(copies));
  w.tab.btnCopyFiles->click();
  // The copy on disk keeps the exact name, line feed included.
  QCOMPARE(test::readFile(copies + "nl\nname.txt"), std::string("pizza and more"));

  // The preview reads the file of a name that is not UTF-8.
  w.tab.jvntscpspltrSpliterPreview->setCollapsed(false);
  w.form.resize(1100, 700);
  w.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form));
  w.tab.nxtgrdResult->setCurrentIndex(list.model()->index(latin1Row, 2));
  selectRows(w.tab.nxtgrdResult, {latin1Row});
  // Making the row current and selected is what sends its path to the preview, which reads the
  // file by its non-UTF-8 bytes.
  QCOMPARE(w.form.searchTab->preview()->shownPath().toStdString(), root + "caf\xE9.txt");
  QCOMPARE(test::child<QPlainTextEdit>(&w.form, "textView")->toPlainText(), QStringLiteral("pizza and more"));
}

// An action that can do nothing says why on the information line: no row
// selected, or no program that opens the file.
void TestResults::actionsThatDoNothingSaySo() {
  SearchWindow w;
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {"/d/"}, {{.folder = 0, .name = "a.txt", .size = 1}});
  searchAll(w);
  QLabel* line = w.form.tntpnlPanelInfo;
  // With a result listed but no row selected, each of these six buttons writes the same message to
  // the information line.
  for (QPushButton* button : {w.tab.btnExportFiles, w.tab.btnClipboard, w.tab.btnCopyFiles, w.tab.btnMoveFiles,
                              w.tab.btnDeleteFiles, w.tab.btnOpenFolder}) {
    line->clear();
    button->click();
    QVERIFY2(line->text() == QStringLiteral("Nothing is selected: select rows of the result list first."),
             qPrintable(button->objectName()));
  }
  selectRows(w.tab.nxtgrdResult, {0});
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  // Opening a URL is made to fail; the URL is still recorded once, and the line names the file
  // that could not be opened.
  Dialogs::setUrlsOpen(false);
  w.tab.popResults->findChild<QAction*>(QStringLiteral("actOpen"))->trigger();
  Dialogs::setUrlsOpen(true);
  Dialogs::recordUrls(nullptr);
  QCOMPARE(opened.size(), 1);
  QCOMPARE(line->text(), QStringLiteral("No program could open /d/a.txt."));
}

// A row whose disk is not plugged in: every action that needs the file (or
// its folder) says which disk to plug in, and opens nothing.
void TestResults::rowsOfAnUnpluggedDiskNameTheDisk() {
  SearchWindow w;
  // The folder is never created, so the file's disk counts as unplugged.
  const std::string disk = w.home / "media/PHOTOS2/";  // never made: the disk is out
  w.addDatabase("Photos", "bbbbbbbbbbbbb", {disk}, {{.folder = 0, .name = "beach.jpg", .size = 10}});
  // The catalogue entry's include list is set to the disk folder so the volume record below can be
  // matched to it.
  w.form.catalogue.update(u"bbbbbbbbbbbbb", [&](DatabaseEntry& e) { e.Include = fromUtf8(disk + ";"); });
  // The volume record describes the folder as a mount point with type vfat, label PHOTOS2 and a
  // total of 1000000000 bytes. The expected message is built from these values.
  QVERIFY(writeVolumeRecord(volumeRecordPath(w.form.paths, u"bbbbbbbbbbbbb"),
                            {{.folder = fromUtf8(disk), .mountPoint = true, .type = "vfat", .label = "PHOTOS2",
                              .entries = 1, .total = 1000000000}})
              .ok());
  searchAll(w);
  selectRows(w.tab.nxtgrdResult, {0});
  QLabel* line = w.form.tntpnlPanelInfo;
  const QString expected = QStringLiteral("Plug in the disk “PHOTOS2” (vfat, %1)").arg(qs(sizeText(1000000000)));
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"open", [&] { w.tab.popResults->findChild<QAction*>(QStringLiteral("actOpen"))->trigger(); }},
      {"open folder", [&] { w.tab.btnOpenFolder->click(); }},
      {"copy to a folder", [&] { w.tab.btnCopyFiles->click(); }},
      {"move to a folder", [&] { w.tab.btnMoveFiles->click(); }},
      {"copy files", [&] { w.tab.popResults->findChild<QAction*>(QStringLiteral("actCopy"))->trigger(); }},
      {"open containing folder",
       [&] { w.tab.popResults->findChild<QAction*>(QStringLiteral("actOpenFolder"))->trigger(); }},
      {"move to trash", [&] { w.tab.popResults->findChild<QAction*>(QStringLiteral("actMoveToTrash"))->trigger(); }},
  };
  for (const auto& [what, act] : actions) {
    line->clear();
    act();
    // Each of the seven actions must leave exactly the plug-in message; the failure text names the
    // action and what the line showed.
    QVERIFY2(line->text() == expected, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), line->text())));
  }
  Dialogs::recordUrls(nullptr);
  // None of the actions opened any URL.
  QVERIFY(opened.isEmpty());
}
