// The preview beside the result grid: which file it shows and how, the
// track bar, the search bar, thumbnails, and letting go of files.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolButton>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include "results/PreviewPanel.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/TSearchPanel.h"
#include "tst_searchFixture.h"
#include "settings/AppSettings.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/UiText.h"

using namespace mrv;
using mrv::test::SearchWindow;

namespace {

// Shows the window at 1200x700 with the preview open and lists every entry;
// false when the window was not exposed.
bool showPreviewAndListAll(SearchWindow& w) {
  w.form.resize(1200, 700);
  w.form.show();
  w.tab.jvntscpspltrSpliterPreview->setCollapsed(false);
  const bool exposed = QTest::qWaitForWindowExposed(&w.form);
  w.tab.nxCbbSearch->setEditText(QStringLiteral("*"));
  w.tab.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  return exposed;
}

// A window with the preview open and a database of a text, a picture,
// binary data and a folder, all listed by a search.
struct PreviewWindow : SearchWindow {
  std::string dir = home / "files/";
  PreviewPanel* preview = nullptr;
  PreviewWindow() {
    test::writeFile(dir + "notes.txt", "first line\nthe pizza is here\nlast line\n");
    test::writeFile(dir + "data.bin", std::string("\x01\x02\0\x03 abc", 8));
    test::makeDirs(dir + "sub");
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(QString::fromStdString(dir + "pic.png"));
    addDatabase("Disk", "aaaaaaaaaaaaa", {dir},
                {{.name = "data.bin", .size = 8}, {.name = "notes.txt", .size = 41}, {.name = "pic.png", .size = 1},
                 {.name = "sub", .isFolder = true}});
    if (!showPreviewAndListAll(*this))
      qWarning("the window was not exposed");
    preview = form.searchTab->preview();
  }
  // The preview's own parts.
  QPlainTextEdit* textView = test::child<QPlainTextEdit>(&form, "textView");
  QWidget* tntpnl18 = test::child<QWidget>(&form, "tntpnl18");  // the search bar
  QSlider* TntTrackBar1 = test::child<QSlider>(&form, "TntTrackBar1");
  QLabel* imageView = test::child<QLabel>(&form, "imageView");
  QListWidget* EasyThum = test::child<QListWidget>(&form, "EasyThum");
  QMenu* popThumbnails = test::child<QMenu>(&form, "popThumbnails");
  QMenu* tntpmnPopupMenuPreview = test::child<QMenu>(&form, "tntpmnPopupMenuPreview");
  // Makes the row of this name the only selected and current one.
  void select(const char* name) {
    ResultList& list = *form.searchTab->results();
    for (int row = 0; row < list.model()->rowCount(); ++row)
      if (list.model()->name(row) == fromUtf8(name)) {
        tab.nxtgrdResult->setCurrentIndex(list.model()->index(row, 0));
        tab.nxtgrdResult->selectRow(row);
        return;
      }
    QFAIL(name);
  }
};

}  // namespace

class TestPreview : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { test::answerModalDialogsNo(); }
  void autoShowsTextPictureOrBytesAndFoldersCloseIt();
  void trackBarZoomsPicturesAndSizesText();
  void searchBarFindsInTheText();
  void thumbnailsForTheSelection();
  void aCollapsedPanelAndADeleteLetGo();
  void menuTextsNamesAndChangeLayout();
  void findTakesTheContentOptionsAndANewSearchHidesTheBar();
  void openingThePreviewShowsTheCurrentRow();
  void rowsReplacedByAnotherViewLetThePreviewGo();
  void aClickInTheViewerBringsTheFocusBackThere();
  void nameAndFolderTakeTheWidthBesideThePreview();
  void theSplittersButtonDragsAndClicks();
  void aPdfsThumbnailIsItsFirstPage();
  void aShutPreviewKeepsItsWidthAcrossARestart();
};

void TestPreview::autoShowsTextPictureOrBytesAndFoldersCloseIt() {
  PreviewWindow w;
  QCOMPARE(w.form.searchTab->results()->model()->rowCount(), 4);
  w.select("notes.txt");
  QCOMPARE(w.preview->shownPath(), QString::fromStdString(w.dir + "notes.txt"));
  QVERIFY(w.textView->toPlainText().contains(QStringLiteral("the pizza is here")));
  QVERIFY(w.tntpnl18->isVisibleTo(w.tntpnl18->parentWidget()));
  w.select("pic.png");
  QVERIFY(w.preview->showingImage());
  QCOMPARE(w.TntTrackBar1->value(), 4);
  QVERIFY(!w.tntpnl18->isVisibleTo(w.tntpnl18->parentWidget()));
  w.select("data.bin");
  QVERIFY(w.textView->toPlainText().startsWith(QStringLiteral("00000000  01 02 00 03 20 61 62 63")));
  w.select("sub");
  QVERIFY(w.preview->shownPath().isEmpty());
  // A mode chosen in the menu reopens the file in it.
  w.select("notes.txt");
  w.preview->chooseMode(PreviewPanel::Mode::Hex);
  QVERIFY(w.textView->toPlainText().startsWith(QStringLiteral("00000000  66 69 72 73")));
  // Text mode in another encoding: the file on show is read again as
  // EBCDIC, where the bytes 81 82 are "ab".
  test::writeFile(w.dir + "notes.txt", "\x81\x82");
  w.preview->chooseMode(PreviewPanel::Mode::Text);
  w.tntpmnPopupMenuPreview->findChild<QAction*>(QStringLiteral("EBCDIC1"))->trigger();
  QCOMPARE(w.textView->toPlainText(), QStringLiteral("ab"));
}

void TestPreview::trackBarZoomsPicturesAndSizesText() {
  PreviewWindow w;
  w.select("pic.png");
  const int fitted = w.imageView->pixmap().width();
  QVERIFY(fitted > 0);
  w.TntTrackBar1->setValue(5);
  const int zoomedIn = w.imageView->pixmap().width();
  QVERIFY(zoomedIn > fitted);
  w.TntTrackBar1->setValue(3);
  QVERIFY(w.imageView->pixmap().width() < zoomedIn);
  // The picture options of the menu: original size, a quarter turn.
  const auto act = [&](const char* name) {
    QAction* a = w.tntpmnPopupMenuPreview->findChild<QAction*>(QLatin1String(name));
    QVERIFY2(a, name);
    a->trigger();
  };
  act("OriginalSize1");
  QCOMPARE(w.imageView->pixmap().size(), QSize(300, 200));
  act("RotatetotheRight1");
  QCOMPARE(w.imageView->pixmap().size(), QSize(200, 300));
  w.select("notes.txt");
  w.TntTrackBar1->setValue(7);
  QCOMPARE(w.textView->font().pointSize(), 16);
}

void TestPreview::searchBarFindsInTheText() {
  PreviewWindow w;
  w.select("notes.txt");
  w.preview->setFindWords({QStringLiteral("line"), QStringLiteral("pizza")});
  QCOMPARE(w.textView->textCursor().selectedText(), QStringLiteral("line"));
  QVERIFY(w.preview->findNext(false));  // the second "line"
  QCOMPARE(w.textView->textCursor().blockNumber(), 2);
  QVERIFY(!w.preview->findNext(false));  // none after it: the next press starts over
  QVERIFY(w.preview->findNext(false));
  QCOMPARE(w.textView->textCursor().blockNumber(), 0);
  QVERIFY(!w.preview->find(QStringLiteral("absent")));
  QVERIFY(!w.textView->textCursor().hasSelection());
}

void TestPreview::thumbnailsForTheSelection() {
  PreviewWindow w;
  w.preview->chooseMode(PreviewPanel::Mode::Thumbnails);
  QCOMPARE(w.TntTrackBar1->maximum(), 3);
  QCOMPARE(w.TntTrackBar1->value(), 2);
  QCOMPARE(w.EasyThum->count(), 0);
  w.tab.nxtgrdResult->selectAll();
  QCOMPARE(w.EasyThum->count(), 4);
  QCOMPARE(w.EasyThum->item(0)->text(), QStringLiteral("data.bin"));
  // Pictures are made when the items are painted, at the thumbnail size.
  QTRY_VERIFY(!w.EasyThum->item(2)->icon().isNull());
  QCOMPARE(w.EasyThum->item(2)->icon().availableSizes().value(0), QSize(160, 120));
  w.TntTrackBar1->setValue(3);
  QCOMPARE(w.EasyThum->iconSize(), QSize(200, 150));
  QTRY_COMPARE(w.EasyThum->item(2)->icon().availableSizes().value(0), QSize(200, 150));
  // A change of a result option makes every picture again.
  for (bool originalIcons : {true, false}) {
    w.form.searchTab->setOriginalIcons(originalIcons);
    QVERIFY(w.EasyThum->item(2)->icon().isNull());
    QTRY_VERIFY(!w.EasyThum->item(2)->icon().isNull());
  }
  w.form.searchTab->setColoredLines(true);
  QVERIFY(w.EasyThum->item(2)->icon().isNull());
  QTRY_VERIFY(!w.EasyThum->item(2)->icon().isNull());
  // Enter or a double-click opens the item's file.
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  emit w.EasyThum->itemActivated(w.EasyThum->item(1));
  Dialogs::recordUrls(nullptr);
  QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(w.dir + "notes.txt"))}));

  // Selected thumbnails drag out as file addresses; their menu copies paths.
  QListWidget* thumbs = w.EasyThum;
  thumbs->item(1)->setSelected(true);
  thumbs->item(2)->setSelected(true);
  std::unique_ptr<QMimeData> dragged(thumbs->model()->mimeData(thumbs->selectionModel()->selectedIndexes()));
  QVERIFY(dragged);
  QVERIFY(dragged->hasFormat(QStringLiteral("text/uri-list")));
  QCOMPARE(dragged->urls().size(), 2);
  QVERIFY(dragged->urls().contains(QUrl::fromLocalFile(QString::fromStdString(w.dir + "pic.png"))));
  w.popThumbnails->findChild<QAction*>(QStringLiteral("actThumbCopyPath"))->trigger();
  QVERIFY(QApplication::clipboard()->text().contains(QString::fromStdString(w.dir + "notes.txt")));
}

void TestPreview::aCollapsedPanelAndADeleteLetGo() {
  PreviewWindow w;
  w.select("pic.png");
  QVERIFY(w.preview->showingImage());
  Dialogs::setNextAnswer([](QDialog*) { return int(QDialog::Accepted); });
  w.tab.btnDeleteFiles->click();
  QVERIFY(w.preview->shownPath().isEmpty());
  QVERIFY(!fileExists(w.dir + "pic.png"));
  w.tab.jvntscpspltrSpliterPreview->setCollapsed(true);
  w.select("notes.txt");
  QVERIFY(w.preview->shownPath().isEmpty());

  // Open but 18 pixels or less along its splitter counts as shut, in both
  // layouts: at the side by its width, below by its height.
  auto* splitter = w.tab.jvntscpspltrSpliterPreview;
  QAction* change = w.tntpmnPopupMenuPreview->findChild<QAction*>(QStringLiteral("changelayout"));
  for (bool atSide : {true, false}) {
    if (!atSide)
      change->trigger();
    splitter->setCollapsingSize(200);
    w.select("data.bin");
    w.select("notes.txt");
    QTRY_COMPARE(w.preview->shownPath(), QString::fromStdString(w.dir + "notes.txt"));
    splitter->setCollapsingSize(12);
    QTRY_COMPARE(atSide ? w.preview->width() : w.preview->height(), 12);
    QVERIFY(!splitter->isCollapsed());
    w.select("data.bin");
    QVERIFY2(w.preview->shownPath().isEmpty(), atSide ? "at the side" : "below");
  }
}

void TestPreview::menuTextsNamesAndChangeLayout() {
  PreviewWindow w;
  QMenu* menu = w.tntpmnPopupMenuPreview;
  // Every item by its name, with its text from the text table.
  const struct {
    const char* name;
    TextId text;
  } items[] = {{"_Auto", "01000410"_text},
               {"N2", "01000420"_text},
               {"N3", "01000430"_text},
               {"N4", "01000440"_text},
               {"ImageMultimedia1", "01000450"_text},
               {"InternetOffice1", "01000460"_text},
               {"Unicode1", "01000470"_text},
               {"RTFUTF1", "01000490"_text},
               {"_humbnails1", "01000495"_text},
               {"ext1", "01000420"_text},
               {"WordWarp1", "01000500"_text},
               {"Encoding1", "01000510"_text},
               {"EncodingsMenu1", "01000520"_text},
               {"Multimedia1", "01000530"_text},
               {"changelayout", "01000535"_text},
               {"FitImagetoWindow1", "01000540"_text},
               {"ImageEffect1", "01000580"_text},
               {"RotatetotheRight1", "01000590"_text},
               {"RotatetotheLeft1", "01000600"_text},
               {"Zoom1", "01000610"_text},
               {"ZoomIn1", "01000620"_text},
               {"ZoomOut1", "01000630"_text},
               {"OriginalSize1", "01000640"_text}};
  for (const auto& item : items) {
    QAction* a = menu->findChild<QAction*>(QLatin1String(item.name));
    QVERIFY2(a, item.name);
    QCOMPARE(a->text(), qText(item.text));
  }
  // The picture options stand in their sub-menus.
  QMenu* zoom = menu->findChild<QMenu*>(QStringLiteral("Zoom1"));
  QVERIFY(zoom && zoom->actions().contains(menu->findChild<QAction*>(QStringLiteral("ZoomIn1"))));
  QVERIFY(menu->findChild<QMenu*>(QStringLiteral("Multimedia1"))->actions().contains(zoom->menuAction()));

  // "Change Layout" puts the preview below the results and back, and the
  // settings keep where it stands.
  auto* splitter = w.tab.jvntscpspltrSpliterPreview;
  QCOMPARE(splitter->orientation(), Qt::Horizontal);
  QAction* change = menu->findChild<QAction*>(QStringLiteral("changelayout"));
  change->trigger();
  QCOMPARE(splitter->orientation(), Qt::Vertical);
  AppSettings st;
  w.form.searchTab->writeSettings(st);
  QVERIFY(!st.PreviewAtSide);
  change->trigger();
  QCOMPARE(splitter->orientation(), Qt::Horizontal);
  QTRY_COMPARE(w.preview->height(), w.tab.tntpnlResults->height());
  w.form.searchTab->writeSettings(st);
  QVERIFY(st.PreviewAtSide);
}

void TestPreview::findTakesTheContentOptionsAndANewSearchHidesTheBar() {
  PreviewWindow w;
  w.select("notes.txt");
  QVERIFY(w.preview->find(QStringLiteral("piz")));
  // "  Whole Word" of the content menu.
  w.form.findChild<QAction*>(QStringLiteral("TntMenuItem2"))->setChecked(true);
  QVERIFY(!w.preview->find(QStringLiteral("piz")));
  QVERIFY(w.preview->find(QStringLiteral("pizza")));
  // "  Case Sensitive" of the content menu.
  w.form.findChild<QAction*>(QStringLiteral("TntMenuItem1"))->setChecked(true);
  QVERIFY(!w.preview->find(QStringLiteral("PIZZA")));
  QVERIFY(w.tntpnl18->isVisibleTo(w.preview));
  w.tab.BitBttnSearch->click();
  w.form.searchTab->waitForSearch();
  QVERIFY(!w.tntpnl18->isVisibleTo(w.preview));
}

void TestPreview::openingThePreviewShowsTheCurrentRow() {
  PreviewWindow w;
  w.tab.jvntscpspltrSpliterPreview->setCollapsed(true);
  w.select("notes.txt");
  QVERIFY(w.preview->shownPath().isEmpty());
  w.tab.jvntscpspltrSpliterPreview->setCollapsed(false);
  QTRY_COMPARE(w.preview->shownPath(), QString::fromStdString(w.dir + "notes.txt"));
  // One selected picture is one thumbnail, at its full size.
  w.preview->chooseMode(PreviewPanel::Mode::Thumbnails);
  w.select("pic.png");
  QCOMPARE(w.EasyThum->count(), 1);
  QTRY_VERIFY(!w.EasyThum->item(0)->icon().isNull());
  QVERIFY(w.EasyThum->visualItemRect(w.EasyThum->item(0)).height() >= 120);
  QVERIFY(w.EasyThum->height() >= 120);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"

// "Duplicates" keeps only the rows with copies, and the views of an index
// put rows of their own in the grid: a file no longer listed, or no longer
// selected, leaves the preview.
void TestPreview::rowsReplacedByAnotherViewLetThePreviewGo() {
  SearchWindow w;
  const std::string dir = w.home / "files/";
  test::writeFile(dir + "a/same.txt", "twin");
  test::writeFile(dir + "b/same.txt", "twin");
  test::writeFile(dir + "only.txt", "alone");
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {dir + "a/", dir + "b/", dir},
                {{.folder = 0, .name = "same.txt", .size = 4},
                 {.folder = 1, .name = "same.txt", .size = 4},
                 {.folder = 2, .name = "only.txt", .size = 5}});
  QVERIFY(showPreviewAndListAll(w));
  PreviewPanel* preview = w.form.searchTab->preview();
  ResultList& list = *w.form.searchTab->results();
  const auto selectRow = [&](const char* folder, const char* name) {
    for (int row = 0; row < list.model()->rowCount(); ++row)
      if (list.model()->fullPath(row) == fromUtf8(dir + folder + name)) {
        w.tab.nxtgrdResult->setCurrentIndex(list.model()->index(row, 0));
        w.tab.nxtgrdResult->selectRow(row);
        return;
      }
    QFAIL(name);
  };
  QTRY_COMPARE(list.model()->rowCount(), 3);
  selectRow("", "only.txt");
  QTRY_COMPARE(preview->shownPath(), QString::fromStdString(dir + "only.txt"));
  list.showDuplicates();
  QTRY_COMPARE(list.model()->rowCount(), 2);
  QTRY_VERIFY(preview->shownPath().isEmpty());
  QVERIFY(list.selectedRows().empty());
  QCOMPARE(w.tab.tntpnlSelectedSearch->text(), qText(texts::SearchSelectedWord));

  // A selected row that stays is still selected and still shown.
  selectRow("b/", "same.txt");
  QTRY_COMPARE(preview->shownPath(), QString::fromStdString(dir + "b/same.txt"));
  list.showDuplicates();
  QTest::qWait(50);
  QCOMPARE(preview->shownPath(), QString::fromStdString(dir + "b/same.txt"));

  // Rows put in by another view (what the views of an index do first).
  list.clear();
  QVERIFY(preview->shownPath().isEmpty());
}

// A click in the viewer records it as the Search tab's last used control:
// back on the tab, the focus returns to the view on show.
void TestPreview::aClickInTheViewerBringsTheFocusBackThere() {
  PreviewWindow w;
  w.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w.form));
  w.select("notes.txt");
  QTRY_VERIFY(w.textView->isVisible());
  QTest::mouseClick(w.textView->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(int(w.form.searchTab->lastFocus()), 50);
  w.tab.nxtgrdResult->setFocus();
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabIndex);
  w.form.TntPageControl1->setCurrentWidget(w.form.tntTabSearch);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.textView));
}

// With the preview open, the name and the folder get the width first: the
// extension and the database give theirs back down to their captions,
// sizes and dates are as wide as their text at any window size, and a
// large window needs no horizontal scrolling.
void TestPreview::nameAndFolderTakeTheWidthBesideThePreview() {
  PreviewWindow w;
  QTableView* grid = w.tab.nxtgrdResult;
  QHeaderView* header = grid->horizontalHeader();
  using M = ResultTableModel;
  QHash<int, int> sizeAndDate;
  // The preview as its button first opens it at each size.
  const struct {
    QSize window;
    int preview;
  } cases[] = {{QSize(734, 537), 173}, {QSize(1280, 800), 260}};
  for (const auto& [size, preview] : cases) {
    w.form.resize(size);
    QTest::qWait(50);
    w.tab.jvntscpspltrSpliterPreview->setCollapsingSize(preview);
    QTest::qWait(100);
    const QString where = QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height());
    for (int column : {M::ColExtension, M::ColDatabase})
      QVERIFY2(grid->columnWidth(column) <= header->sectionSizeHint(column),
               qPrintable(where + QStringLiteral("column %1 is %2 wide").arg(column).arg(grid->columnWidth(column))));
    // Where the row cannot fit, they keep half the grid; where it can, they
    // have all but what the other columns show their texts in.
    const int named = grid->columnWidth(M::ColName) + grid->columnWidth(M::ColFolder);
    if (grid->horizontalScrollBar()->maximum() > 0)
      QVERIFY2(named >= grid->viewport()->width() / 2, qPrintable(where + QString::number(named)));
    for (int column : {M::ColSize, M::ColDate}) {
      if (sizeAndDate.contains(column))
        QCOMPARE(grid->columnWidth(column), sizeAndDate.value(column));
      sizeAndDate[column] = grid->columnWidth(column);
    }
    if (size.width() == 1280)
      QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
  }
}

// The button covers most of the preview's bar: dragging it moves the bar,
// a click without a drag shuts the preview.
void TestPreview::theSplittersButtonDragsAndClicks() {
  PreviewWindow w;
  auto* splitter = w.tab.jvntscpspltrSpliterPreview;
  QToolButton* button = splitter->button();
  QVERIFY(button && button->height() > 100);
  const int before = w.preview->width();
  const QPoint at(button->width() / 2, button->height() / 2);
  QTest::mousePress(button, Qt::LeftButton, {}, at);
  // Moves with the button held (QTest's moves carry no buttons).
  const QPoint start = button->mapToGlobal(at);
  for (int dx : {20, 40}) {
    const QPoint to = start - QPoint(dx, 0);
    QMouseEvent move(QEvent::MouseMove, button->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
  }
  QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFromGlobal(start - QPoint(40, 0)));
  QTRY_COMPARE(w.preview->width(), before + 40);
  QVERIFY(!splitter->isCollapsed());
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
  QVERIFY(splitter->isCollapsed());
}

// A PDF's thumbnail is its first page, not a type icon: a page painted
// black fills most of the picture, which no 64-pixel icon does.
void TestPreview::aPdfsThumbnailIsItsFirstPage() {
  SearchWindow w;
  const std::string dir = w.home / "files/";
  test::makeDirs(dir);
  {
    QPdfWriter pdf(QString::fromStdString(dir + "page.pdf"));
    QPainter painter(&pdf);
    painter.fillRect(QRect(QPoint(0, 0), QSize(pdf.width(), pdf.height())), Qt::black);
  }
  w.addDatabase("Disk", "aaaaaaaaaaaaa", {dir}, {{.name = "page.pdf", .size = 1}});
  QVERIFY(showPreviewAndListAll(w));
  PreviewPanel* preview = w.form.searchTab->preview();
  preview->chooseMode(PreviewPanel::Mode::Thumbnails);
  w.tab.nxtgrdResult->selectAll();
  auto* thumbs = test::child<QListWidget>(&w.form, "EasyThum");
  QTRY_VERIFY(thumbs->count() == 1 && !thumbs->item(0)->icon().isNull());
  const QImage picture = thumbs->item(0)->icon().pixmap(QSize(160, 120)).toImage();
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      dark += qGray(picture.pixel(x, y)) < 40;
  QVERIFY2(dark > picture.width() * picture.height() / 4, qPrintable(QString::number(dark)));
}

// Shut before the program ends, the preview still opens at the width it had,
// also after a restart (the settings keep it under PreviewSize).
void TestPreview::aShutPreviewKeepsItsWidthAcrossARestart() {
  AppSettings st;
  {
    PreviewWindow w;
    w.tab.jvntscpspltrSpliterPreview->setCollapsingSize(240);
    QTRY_COMPARE(w.preview->width(), 240);
    w.tab.jvntscpspltrSpliterPreview->setCollapsed(true);
    w.form.searchTab->writeSettings(st);
  }
  QCOMPARE(st.PreviewSize, 240);
  SearchWindow again;
  st.PreviewSizeReadAtSide = true;  // as the settings file gives it back
  again.form.searchTab->readSettings(st);
  again.form.resize(1200, 700);
  again.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&again.form));
  again.tab.jvntscpspltrSpliterPreview->setCollapsed(false);
  QTRY_COMPARE(again.form.searchTab->preview()->width(), 240);
}
