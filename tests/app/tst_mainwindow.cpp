#include <QTabWidget>
#include <QtTest>

#include "ui/MainForm.h"

class TestMainWindow : public QObject {
  Q_OBJECT
private slots:
  void startsWithBothTabs();
};

void TestMainWindow::startsWithBothTabs() {
  mrv::TMainForm form;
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
