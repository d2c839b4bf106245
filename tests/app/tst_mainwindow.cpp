#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QtTest>

#include "support/TempDir.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/MainForm.h"

using mrv::TMainForm;

namespace {
// A window on a program folder of its own; the welcome dialog of the empty
// catalogue is answered "No".
struct Window {
  mrv::test::TempDir home;
  TMainForm form{mrv::AppPaths::forFolder(home.path())};
};
}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { TMainForm::modalHook = [](QDialog*) { return 0; }; }
  void startsWithBothTabs();
  void resultButtonsShareTheRow();
  void previewNeverWiderThanTheRightPart();
  void changeLayoutTwiceReturnsToTheSide();
  void searchPanelSplitterCollapsesAndRestores();
};

void TestMainWindow::startsWithBothTabs() {
  Window w;
  TMainForm& form = w.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.windowTitle(), QStringLiteral(" Morvane"));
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
  form.tntpnlButtons->resize(800, 30);
  const char* order[] = {"btnSelectAll", "btnSelectNone", "btnOpenFolder", "btnClipboard",
                         "btnCopyFiles", "btnMoveFiles", "btnDeleteFiles", "btnExportFiles"};
  int x = 2;
  for (const char* name : order) {
    auto* b = form.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QCOMPARE(b->x(), x);
    if (b != form.btnExportFiles)
      QCOMPARE(b->width(), 99);
    x += b->width();
  }
  QCOMPARE(form.btnExportFiles->geometry().right() + 1, 800 - 3);
}

void TestMainWindow::previewNeverWiderThanTheRightPart() {
  Window w;
  TMainForm& form = w.form;
  form.resize(1000, 600);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* splitter = form.jvntscpspltrSpliterPreview;
  QVERIFY(splitter->isCollapsed());
  splitter->setCollapsed(false);
  splitter->setCollapsingSize(600);
  form.resize(734, 537);
  QTRY_VERIFY(form.tntpnlPanelRigth->width() < 600);
  form.fitPreview();
  QVERIFY(splitter->collapsingSize() <= form.tntpnlPanelRigth->width() - 15);
}

void TestMainWindow::changeLayoutTwiceReturnsToTheSide() {
  Window w;
  TMainForm& form = w.form;
  form.resize(1000, 600);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* splitter = form.jvntscpspltrSpliterPreview;
  splitter->setCollapsed(false);
  QCOMPARE(form.PreviewAtSide, true);
  form.changeLayout();
  QCOMPARE(form.PreviewAtSide, false);
  QCOMPARE(splitter->orientation(), Qt::Vertical);
  form.changeLayout();
  QCOMPARE(form.PreviewAtSide, true);
  QCOMPARE(splitter->orientation(), Qt::Horizontal);
  QTRY_COMPARE(form.tntpnlPanelPreview->height(), form.tntpnlPanelRigth->height());
  QVERIFY(form.tntpnlPanelPreview->x() > form.tntpnlResults->x());
}

void TestMainWindow::searchPanelSplitterCollapsesAndRestores() {
  Window w;
  TMainForm& form = w.form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* splitter = form.jvntscpspltrSpliterNextGrid;
  QVERIFY(!splitter->isCollapsed());
  QVERIFY(!splitter->draggable());
  splitter->button()->click();
  QVERIFY(splitter->isCollapsed());
  splitter->button()->click();
  QCOMPARE(form.tntpnlPanelSearch->width(), 233);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
