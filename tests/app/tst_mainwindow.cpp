/*
 * Qt Test cases for the main window TMainForm. Each test builds a fresh Window, which holds its
 * own temporary program folder, the form on that folder and the search tab's named parts. The
 * tests then check layout, captions, hint lines, the Help and About windows, and repainting.
 * Widgets are looked up by object name with findChild, so renaming an objectName breaks these
 * lookups. Geometry is measured only after qWaitForWindowExposed, or through QTRY macros, once the
 * window has been laid out.
 */
#include <QAbstractScrollArea>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTabWidget>
#include <QProgressBar>
#include <QtTest>

#include "settings/AppSettings.h"
#include "settings/InterfaceTexts.h"
#include "support/TempDir.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Dialogs.h"
#include "search/ResultsArea.h"
#include "search/SearchStatusLine.h"
#include "search/SearchTab.h"
#include "search/TSearchPanel.h"
#include <QLayout>
#include "tst_widgets.h"
#include "ui/AboutForm.h"
#include "ui/MainForm.h"

using mrv::Dialogs;
using mrv::TMainForm;
using mrv::operator""_text;

namespace {
// A window on a program folder of its own; the welcome dialog of the empty
// catalogue is answered "No".
struct Window {
  // home is declared before form, so the folder exists when the form is built on it; members are
  // destroyed in reverse order, so the form goes before the folder does.
  mrv::test::TempDir home;
  TMainForm form{mrv::AppPaths::forFolder(home.path())};
  // Declaration order guarantees form is fully constructed before tab receives its address.
  mrv::test::SearchTabParts tab{&form};
};
}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
private slots:
  // Every dialog passed through Dialogs is answered 0 for the whole run. Tests that swap in a
  // recording answer put this one back at their end.
  void initTestCase() { Dialogs::setStandingAnswer([](QDialog*) { return 0; }); }
  void startsWithBothTabs();
  void resultButtonsShareTheRow();
  void previewNeverWiderThanTheRightPart();
  void changeLayoutTwiceReturnsToTheSide();
  void searchPanelSplitterCollapsesAndRestores();
  void helpWindowShowsTheExamplesInTheCurrentLanguage();
  void aboutWindowAndItsLink();
  void hintsFollowTheMouseIntoTheInformationLines();
  void everyCaptionShowsWholeAtTheSmallestSizeAndLargeFonts();
  void statusLineKeepsItsLayoutWhenItsValuesChange();
  void tabsRepaintWholeOnlyWhenTheirLayoutChanges();
};

void TestMainWindow::startsWithBothTabs() {
  Window w;
  TMainForm& form = w.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.windowTitle(), QStringLiteral(" Morvane"));
  // 734x537 is the smallest window size; other tests shrink the form to exactly this size.
  QVERIFY(form.minimumWidth() == 734 && form.minimumHeight() == 537);

  auto* pages = form.findChild<QTabWidget*>(QStringLiteral("TntPageControl1"));
  QVERIFY(pages);
  auto* search = form.findChild<QWidget*>(QStringLiteral("tntTabSearch"));
  auto* index = form.findChild<QWidget*>(QStringLiteral("tntTabIndex"));
  QVERIFY(search && index);
  QCOMPARE(pages->tabText(pages->indexOf(search)), QStringLiteral("Search"));
  QCOMPARE(pages->tabText(pages->indexOf(index)), QStringLiteral("Index Menu"));
  QCOMPARE(pages->currentWidget(), search);
}

void TestMainWindow::resultButtonsShareTheRow() {
  Window w;
  TMainForm& form = w.form;
  form.show();
  // A fixed 800-pixel row makes the x positions and the right edge checked below predictable.
  w.tab.tntpnlButtons->resize(800, 30);
  const char* order[] = {"btnSelectAll", "btnSelectNone", "btnOpenFolder", "btnClipboard",
                         "btnCopyFiles", "btnMoveFiles", "btnDeleteFiles", "btnExportFiles"};
  // Buttons start 2 px from the left and follow each other with no gap: the second at 2+99=101,
  // the third at 200, and so on.
  int x = 2;
  for (const char* name : order) {
    auto* b = form.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QCOMPARE(b->x(), x);
    // The export button is left out of the 99-pixel check because it takes the rest of the row; it
    // must end 3 px short of the row's edge, at 797.
    if (b != w.tab.btnExportFiles)
      QCOMPARE(b->width(), 99);
    x += b->width();
  }
  QCOMPARE(w.tab.btnExportFiles->geometry().right() + 1, 800 - 3);
}

void TestMainWindow::previewNeverWiderThanTheRightPart() {
  Window w;
  TMainForm& form = w.form;
  form.resize(1000, 600);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* splitter = w.tab.jvntscpspltrSpliterPreview;
  // In a fresh window the preview starts shut.
  QVERIFY(splitter->isCollapsed());
  splitter->setCollapsed(false);
  // After the shrink to the minimum window size, 600 is wider than the right part can be.
  splitter->setCollapsingSize(600);
  form.resize(734, 537);
  // Retried until the layout has applied the smaller window.
  QTRY_VERIFY(w.tab.tntpnlPanelRigth->width() < 600);
  form.searchTab->area()->fitPreview();
  // fitPreview must leave the preview at least 15 px narrower than the right panel.
  QVERIFY(splitter->collapsingSize() <= w.tab.tntpnlPanelRigth->width() - 15);
}

void TestMainWindow::changeLayoutTwiceReturnsToTheSide() {
  Window w;
  TMainForm& form = w.form;
  form.resize(1000, 600);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* splitter = w.tab.jvntscpspltrSpliterPreview;
  splitter->setCollapsed(false);
  // At the side means a horizontal splitter; changeLayout flips between the two, as checked twice
  // below.
  QCOMPARE(form.searchTab->area()->previewAtSide(), true);
  form.searchTab->area()->changeLayout();
  QCOMPARE(form.searchTab->area()->previewAtSide(), false);
  QCOMPARE(splitter->orientation(), Qt::Vertical);
  form.searchTab->area()->changeLayout();
  QCOMPARE(form.searchTab->area()->previewAtSide(), true);
  QCOMPARE(splitter->orientation(), Qt::Horizontal);
  // Back at the side, the preview is as tall as the right panel and stands to the right of the
  // results.
  QTRY_COMPARE(w.tab.tntpnlPanelPreview->height(), w.tab.tntpnlPanelRigth->height());
  QVERIFY(w.tab.tntpnlPanelPreview->x() > w.tab.tntpnlResults->x());
}

void TestMainWindow::searchPanelSplitterCollapsesAndRestores() {
  Window w;
  TMainForm& form = w.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* splitter = w.tab.jvntscpspltrSpliterNextGrid;
  QVERIFY(!splitter->isCollapsed());
  // This splitter cannot be dragged; only its button shuts and reopens the search panel.
  QVERIFY(!splitter->draggable());
  splitter->button()->click();
  QVERIFY(splitter->isCollapsed());
  splitter->button()->click();
  // Reopening restores the panel's 233-pixel width.
  QCOMPARE(w.tab.tntpnlPanelSearch->width(), 233);
}

void TestMainWindow::helpWindowShowsTheExamplesInTheCurrentLanguage() {
  Window w;
  TMainForm& form = w.form;
  QDialog* shown = nullptr;
  // Records the last dialog passed to Dialogs; the reference to the local shown is why the plain
  // answer is restored at the end.
  Dialogs::setStandingAnswer([&](QDialog* d) {
    shown = d;
    return 0;
  });
  auto* help = form.findChild<QToolButton*>(QStringLiteral("TntLabel2"));
  QVERIFY(help && help->isEnabled());
  help->click();
  QVERIFY(shown && shown->objectName() == QLatin1String("HelpForm"));
  QCOMPARE(shown->windowTitle(), QStringLiteral("Help"));
  auto* pages = shown->findChild<QTabWidget*>(QStringLiteral("tntPageControl"));
  QVERIFY(pages);
  QCOMPARE(pages->tabText(pages->indexOf(shown->findChild<QWidget*>(QStringLiteral("tntTab1")))),
           QStringLiteral("Search Files"));
  QCOMPARE(pages->tabText(pages->indexOf(shown->findChild<QWidget*>(QStringLiteral("tntTab2")))),
           QStringLiteral("Search Content"));

  // Example, meaning: (row, example, meaning) on each page.
  auto* files = shown->findChild<QTableWidget*>(QStringLiteral("filesTable"));
  auto* content = shown->findChild<QTableWidget*>(QStringLiteral("contentTable"));
  QVERIFY(files && content);
  // Cells with no item yield an empty string, so a wrong table fails the comparison instead of
  // dereferencing null.
  const auto text = [](QTableWidget* t, int row, int column) {
    return t->item(row, column) ? t->item(row, column)->text() : QString();
  };
  QCOMPARE(files->rowCount(), 16);
  QCOMPARE(text(files, 4, 0), QStringLiteral("peter doc / mike jpg"));
  QCOMPARE(text(files, 4, 2),
           QStringLiteral("Files and Folders  that contains the word(s): (peter AND doc) OR (mike AND jpg)"));
  QCOMPARE(text(files, 10, 2), QStringLiteral("This is a test"));
  QCOMPARE(text(files, 12, 0), QStringLiteral("Search Files In Path"));
  QCOMPARE(text(files, 15, 0), QStringLiteral("*.* </srv/photos>"));
  // Content examples split pattern and words; music and photo rows are three high.
  QCOMPARE(text(content, 2, 0), QStringLiteral("*.txt"));
  QCOMPARE(text(content, 2, 1), QStringLiteral("pizza cola"));
  QCOMPARE(text(content, 6, 0), QStringLiteral("*.mp3"));
  // Column 2 of the first music row spans three rows, so one meaning covers the three music
  // examples.
  QCOMPARE(content->rowSpan(6, 2), 3);
  QCOMPARE(text(content, 11, 2),
           QStringLiteral("Select Search Photos JPG - TIFF and enter data, empty cell means indifferent"));

  // A language applied later reaches the window the next time it opens.
  mrv::interfaceTexts().set("07000020"_text, u"Alle Dateien und Ordner");
  mrv::interfaceTexts().set("08000410"_text, u"Inhalt suchen");
  mrv::interfaceTexts().set("07000000"_text, u"Dateien suchen");
  shown = nullptr;
  help->click();
  // Texts are reset before any check. A failing QCOMPARE returns early, and the reset must still
  // happen so later tests see the built-in language.
  mrv::interfaceTexts().resetToBuiltIn();
  QVERIFY(shown);
  // files and pages are the pointers found at the first opening. These checks therefore pass only
  // if the second opening refills the same widgets.
  QCOMPARE(text(files, 1, 2), QStringLiteral("Alle Dateien und Ordner"));
  QCOMPARE(pages->tabText(1), QStringLiteral("Inhalt suchen"));
  // The first heading has its own text, the page's tab its own.
  QCOMPARE(text(files, 0, 0), QStringLiteral("Dateien suchen"));
  // Tab 0 keeps its built-in caption although 07000000 changed: the heading and the tab use
  // different text ids.
  QCOMPARE(pages->tabText(0), QStringLiteral("Search Files"));
  // Restored so no answer keeps a reference to shown after this function returns.
  Dialogs::setStandingAnswer([](QDialog*) { return 0; });
}

void TestMainWindow::hintsFollowTheMouseIntoTheInformationLines() {
  Window w;
  TMainForm& form = w.form;
  form.resize(1000, 700);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // With no point given, the target's centre is used. A scroll area is entered through its
  // viewport, the widget that receives its mouse moves; processEvents delivers the move before the
  // caller checks.
  const auto moveOver = [&](const char* name, QPoint at = QPoint(-1, -1)) {
    auto* target = form.findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(target && target->isVisible(), name);
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
      target = view->viewport();
    const QPoint p = at.x() < 0 ? target->rect().center() : at;
    QTest::mouseMove(form.windowHandle(), target->mapTo(&form, p));
    QCoreApplication::processEvents();
  };
  // Both information lines, the search tab's and the index tab's, for checks on a margin or the
  // tab strip.
  const auto lines = [&] { return QStringList{form.tntpnlPanelInfo->text(), form.tntpnlInfoIndex->text()}; };

  // A control sets its line; the text stays over a control that sets none,
  // and a background panel empties it.
  moveOver("btnCopyFiles");
  QCOMPARE(form.tntpnlPanelInfo->text(), QStringLiteral("Copy Selected Files to ..."));
  moveOver("nxtgrdResult");
  QCOMPARE(form.tntpnlPanelInfo->text(),
           QStringLiteral("Files Found: Drag and Drop or Use Context Menu (Right Mouse Button)"));
  // A control on a panel that empties the line: the panel does not undo it.
  moveOver("BitBttnOptionSearch");
  QCOMPARE(form.tntpnlPanelInfo->text(), QStringLiteral("Options to Search Files"));
  auto* panel = form.findChild<QWidget*>(QStringLiteral("tntpnlSearch"));
  QVERIFY(panel);
  QPoint background(-1, -1);
  // Scans the panel on a 3-pixel grid for the first point with no child, the panel itself or a
  // plain QWidget container, i.e. bare background; the loops stop once one is found.
  for (int y = 0; y < panel->height() && background.x() < 0; y += 3)
    for (int x = 0; x < panel->width() && background.x() < 0; x += 3)
      if (QWidget* c = panel->childAt(x, y);
          !c || c->objectName() == QLatin1String("TSearchPanel") || qstrcmp(c->metaObject()->className(), "QWidget") == 0)
        background = QPoint(x, y);
  QVERIFY(background.x() >= 0);
  moveOver("tntpnlSearch", background);
  QCOMPARE(form.tntpnlPanelInfo->text(), QString());

  // The gauge's panel has its hint; the margins of the tab and the frame
  // around the tabs empty the lines, so a hint does not linger.
  // The gauge's panel: the file pass's percentage while it runs, following
  // the gauge; nothing before or after.
  moveOver("tntpnlPanelGauge");
  // With the gauge idle, its panel shows no text.
  QCOMPARE(form.tntpnlPanelInfo->text(), QString());
  // (The gauge as the file pass drives it: a range, its text, the position.)
  auto* gauge = mrv::test::child<QProgressBar>(&form, "GaugeContent");
  gauge->setRange(0, 200);
  gauge->setTextVisible(true);
  // 84 of the range 0 to 200 is 42%, the figure expected at the next check.
  gauge->setValue(84);
  moveOver("tntpnlPanelGauge");
  QCOMPARE(form.tntpnlPanelInfo->text(), QStringLiteral("42% Search task complete"));
  gauge->setValue(200);
  // No new move: the line follows the gauge's value while the mouse stays on its panel.
  QCOMPARE(form.tntpnlPanelInfo->text(), QStringLiteral("100% Search task complete"));
  gauge->setTextVisible(false);
  gauge->setValue(0);
  // Text hidden and value 0 means no pass is running, so the line is empty.
  QCOMPARE(form.tntpnlPanelInfo->text(), QString());
  moveOver("tntpnlPanelXtra", QPoint(2, 100));
  QCOMPARE(form.tntpnlPanelInfo->text(), QString());
  moveOver("btnCopyFiles");
  moveOver("tntpnlxtra2");
  QCOMPARE(form.tntpnlPanelInfo->text(), QString());
  // A leftover text on the index line shows that TntPanel1 empties both lines.
  form.tntpnlInfoIndex->setText(QStringLiteral("left over"));
  moveOver("btnCopyFiles");
  moveOver("TntPanel1", QPoint(2, 100));
  QCOMPARE(lines(), (QStringList{QString(), QString()}));
  // A control in a margin panel that sets no hint leaves the line alone.
  moveOver("btnCopyFiles");
  // A point 5 px below tntpnlSearch's bottom edge, still inside tntpnlPanelSearch.
  moveOver("tntpnlPanelSearch", QPoint(10, w.tab.tntpnlPanelSearch->findChild<QWidget*>("tntpnlSearch")->geometry().bottom() + 5));
  QCOMPARE(form.tntpnlPanelInfo->text(), QStringLiteral("Copy Selected Files to ..."));

  // The tab strip: which tab the mouse is over decides, on both lines.
  moveOver("TntPageControl1", QPoint(100, 5));
  // x=100 is expected on the Search tab and x=200 on the Index tab; each sets the same text on
  // both lines.
  QCOMPARE(lines(), (QStringList{QStringLiteral("Main Search Panel"), QStringLiteral("Main Search Panel")}));
  moveOver("TntPageControl1", QPoint(200, 5));
  QCOMPARE(lines(), (QStringList{QStringLiteral("Main Indexing Panel"), QStringLiteral("Main Indexing Panel")}));

  // The text is read at the move: a language applied since shows at once.
  mrv::interfaceTexts().set("06000130"_text, u"Gefundene Dateien");
  moveOver("nxtgrdResult");
  // The texts are reset after the move but before the check, so the line must hold the text it
  // read at the move.
  mrv::interfaceTexts().resetToBuiltIn();
  QCOMPARE(form.tntpnlPanelInfo->text(), QStringLiteral("Gefundene Dateien"));
}

// At the window's smallest size, with and without the preview, at the
// design font and a large one: every button and counter shows its whole
// text, and the criteria do not run into the database list.
void TestMainWindow::everyCaptionShowsWholeAtTheSmallestSizeAndLargeFonts() {
  // Two font sizes crossed with the preview shut and open: four windows, each built fresh.
  for (const char16_t* size : {u"8", u"16"}) {
    for (bool preview : {false, true}) {
      Window w;
      TMainForm& form = w.form;
      form.settings->FontSize = size;
      form.applyFonts();
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      if (preview)
        w.tab.jvntscpspltrSpliterPreview->setCollapsed(false);
      // The numbers the counters show in a search of a large disk.
      auto* status = form.findChild<mrv::SearchStatusLine*>(QStringLiteral("tntpnlPanelStatus"));
      // Wide values that a large disk would produce, so the counters are measured at their widest.
      status->showFound(QStringLiteral("163,799"));
      status->showTime(QStringLiteral("01s 234ms"));
      status->showSize(QStringLiteral("1.25 GB"));
      status->showSelected(QStringLiteral("12,345"));
      QTest::qWait(50);
      form.resize(form.minimumSize());
      // Retried until the window system has applied the minimum size.
      QTRY_COMPARE(form.size(), form.minimumSize());
      QTest::qWait(50);
      const QString where = QStringLiteral("font %1, preview %2: ").arg(QString::fromStdU16String(size)).arg(preview);
      // Passes only when the widget is visible and the text's advance fits the room; the message
      // names the case, the widget, the text and both widths.
      const auto whole = [&](QWidget* widget, const QString& text, int room) {
        const int need = widget->fontMetrics().horizontalAdvance(text);
        QVERIFY2(widget->isVisible() && need <= room,
                 qPrintable(where + widget->objectName() + QStringLiteral(" \"%1\" needs %2, has %3").arg(text).arg(need).arg(room)));
      };
      for (QPushButton* b : w.tab.tntpnlButtons->findChildren<QPushButton*>())
        whole(b, b->text(), b->width() - 8);
      for (QLabel* counter : {w.tab.tntpnlFoundSearch, w.tab.tntpnlTimeSearch, w.tab.tntpnlSizeSearch,
                              w.tab.tntpnlSelectedSearch})
        whole(counter, counter->text(), counter->contentsRect().width());
      for (const char* link : {"TntLabel1", "TntLabel2", "TntLabel3"}) {
        auto* b = mrv::test::child<QToolButton>(&form, link);
        // The icon's width is taken from the link button's room.
        whole(b, b->text(), b->width() - b->iconSize().width());
      }
      auto* search = w.tab.BitBttnSearch;
      auto* title = mrv::test::child<QLabel>(&form, "tntpnl24");
      // The search button's bottom edge, in form coordinates, must not pass the top of the
      // database list's title.
      QVERIFY2(search->mapTo(&form, QPoint(0, search->height())).y() <= title->mapTo(&form, QPoint(0, 0)).y(),
               qPrintable(where + QStringLiteral("the search button runs into the database list")));
    }
  }
}

// At a large font with the preview open, selecting rows and searching
// change the counters' values, never the line's layout: it does not wrap,
// the gauge keeps its height, the grid keeps its rows.
void TestMainWindow::statusLineKeepsItsLayoutWhenItsValuesChange() {
  Window w;
  TMainForm& form = w.form;
  form.settings->FontSize = u"14";
  form.applyFonts();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  w.tab.jvntscpspltrSpliterPreview->setCollapsed(false);
  form.resize(form.minimumSize());
  QTest::qWait(50);
  auto* status = form.findChild<mrv::SearchStatusLine*>(QStringLiteral("tntpnlPanelStatus"));
  auto* gauge = mrv::test::child<QWidget>(&form, "tntpnlPanelGauge");
  const auto layout = [&] {
    QList<QRect> rects{status->geometry(), gauge->geometry(), w.tab.nxtgrdResult->geometry()};
    for (QLabel* counter : {w.tab.tntpnlFoundSearch, w.tab.tntpnlTimeSearch, w.tab.tntpnlSizeSearch,
                            w.tab.tntpnlSelectedSearch})
      rects << counter->geometry();
    return rects;
  };
  // The captions are shown first, and the baseline is taken from them.
  status->showCaptions();
  QCoreApplication::processEvents();
  const QList<QRect> before = layout();
  // A short set and a long set of values; neither may move any of the seven rectangles.
  const QString values[][4] = {
      {QStringLiteral("3"), QStringLiteral("012ms"), QStringLiteral("312 Bytes"), QStringLiteral("1")},
      {QStringLiteral("1,234,567"), QStringLiteral("01m 05s 020ms"), QStringLiteral("999.99 MB"),
       QStringLiteral("1,234,567")},
  };
  for (const auto& v : values) {
    status->showFound(v[0]);
    status->showTime(v[1]);
    status->showSize(v[2]);
    status->showSelected(v[3]);
    QCoreApplication::processEvents();
    QCOMPARE(layout(), before);
  }
}

void TestMainWindow::aboutWindowAndItsLink() {
  Window w;
  w.form.startUp();
  QStringList shown;
  Dialogs::setStandingAnswer([&](QDialog* d) {
    shown.append(d->objectName());
    return 0;
  });
  auto* about = w.form.findChild<QToolButton*>(QStringLiteral("TntLabel3"));
  QVERIFY(about && about->isEnabled());
  about->click();
  QCOMPARE(shown, QStringList{QStringLiteral("AboutForm")});
  // The form keeps the About window it showed, so its parts can be checked after the dialog call
  // returned.
  mrv::TAboutForm* form = w.form.AboutForm;
  QCOMPARE(form->windowTitle(), QStringLiteral("About"));
  for (const char* name : {"img1", "tntpnl2", "tntpnl4", "tntpnl5", "tntpnl6", "lbl1", "lbl2", "lbl3", "mmo1"})
    QVERIFY2(form->findChild<QWidget*>(QLatin1String(name)), name);
  QCOMPARE(form->tntpnl2->text(), QStringLiteral("Morvane"));
  // The version the package and `mrv --version` give.
  QCOMPARE(form->tntpnl4->text(), QStringLiteral("Version " MORVANE_VERSION));
  for (const char* library : {"Qt 6", "ICU", "libzip", "zlib", "LGPL-3.0", "BSD-3-Clause"})
    QVERIFY2(form->mmo1->toPlainText().contains(QLatin1String(library)), library);

  // The link opens the first documentation file found...
  mrv::test::TempDir docs;
  mrv::test::writeFile(docs / "README.md", "# Morvane");
  const QString readme = QString::fromStdString(docs / "README.md");
  // The missing first candidate is skipped; the result is the existing README as a file URL
  // string.
  QCOMPARE(mrv::TAboutForm::linkTarget({QStringLiteral("/nonexistent/README.md"), readme}),
           QUrl::fromLocalFile(readme).toString());
  QList<QUrl> opened;
  // Opened URLs are recorded instead of being handed on, until recordUrls(nullptr) below.
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  // ...and the Help window when there is none (none beside the test).
  shown.clear();
  // Depends on what documentation exists where the test runs: an installed copy is opened,
  // otherwise the Help window is shown.
  const bool installed = !mrv::TAboutForm::linkTarget(mrv::TAboutForm::documentationCandidates()).isEmpty();
  form->lbl3Click();
  Dialogs::recordUrls(nullptr);
  if (installed)
    QCOMPARE(opened.size(), 1);
  else
    QCOMPARE(shown, QStringList{QStringLiteral("HelpForm")});
  // With no existing candidate the target is empty.
  QVERIFY(mrv::TAboutForm::linkTarget({QStringLiteral("/nonexistent/README.md")}).isEmpty());
  // shown is local, so the recording answer must not outlive this function.
  Dialogs::setStandingAnswer([](QDialog*) { return 0; });
}

namespace {
// The largest area a widget was asked to paint.
class LargestPaint : public QObject {
public:
  explicit LargestPaint(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      // Keeps the largest painted area: a 100x30 button repaint counts 3000.
      largest = std::max(largest, r.width() * r.height());
    }
    // The paint still reaches the widget; the filter only observes.
    return false;
  }
  int largest = 0;
};
}  // namespace

void TestMainWindow::tabsRepaintWholeOnlyWhenTheirLayoutChanges() {
  Window w;
  TMainForm& form = w.form;
  form.resize(1000, 700);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::qWait(50);
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("TntPageControl1"));
  // Any paint of a quarter of this area or more is treated as a whole-page repaint.
  const int whole = tabs->width() * tabs->height();

  // The caption a search gives its button repaints the button, not the page.
  LargestPaint painted(tabs);
  for (const char* caption : {"Stop", "Search"}) {
    w.tab.BitBttnSearch->setText(QLatin1String(caption));
    QTest::qWait(50);
    QVERIFY2(painted.largest < whole / 4, caption);
  }

  // A page that needs more room still makes the window larger.
  auto* page = form.findChild<QWidget*>(QStringLiteral("tntpnlPanelXtra"));
  auto* wide = new QWidget(page);
  // wide is owned by page through its parent, so the test never deletes it.
  page->layout()->addWidget(wide);
  wide->setMinimumWidth(1200);
  // Retried until the larger minimum propagates up from the page to the form.
  QTRY_VERIFY(form.minimumWidth() >= 1200);
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
