// Search while typing: the Search tab's searches started by a pause in the
// typing, beside the confirmed ones that Enter and the button start.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "core/TextFile.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/TSearchPanel.h"
#include "settings/AppSettings.h"
#include "settings/SetupForm.h"
#include "ui/Dialogs.h"
#include "tst_searchFixture.h"

using namespace mrv;
using mrv::test::SearchWindow;

namespace {

void addFruit(SearchWindow& w) {
  w.addDatabase("Home", "aaaaaaaaaaaaa", {"/home/ann/"},
                {{.folder = 0, .name = "apple.txt", .size = 1},
                 {.folder = 0, .name = "banana.txt", .size = 2},
                 {.folder = 0, .name = "cherry.txt", .size = 3}});
}

// Well past the pause, so a search that typing should start has started.
void waitPastThePause() { QTest::qWait(400); }

int rowCount(SearchWindow& w) { return w.form.searchTab->results()->model()->rowCount(); }

std::string historyBytes(SearchWindow& w) {
  Lines lines;
  std::string out;
  if (readTextLines(w.form.paths.ini + "search.ini", lines).ok())
    for (const Text& l : lines)
      out += toUtf8(l) + "\n";
  return out;
}

}  // namespace

class TestTyping : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { test::answerModalDialogsNo(); }
  void typingSearchesOnlyWithTheOptionOnAndWithoutContent();
  void aKeystrokeStopsTheRunningSearchAndStartsTheNext();
  void confirmedSearchesAloneReachTheHistory();
  void setupKeepsTheOption();
  void searchesPutOffTheHeapTrim();
};

void TestTyping::typingSearchesOnlyWithTheOptionOnAndWithoutContent() {
  struct Case {
    const char* name;
    bool option;
    bool content;
    int rows;  // after typing and the pause; -1: no search at all
  };
  const Case cases[] = {
      {.name = "option off (the default)", .option = false, .content = false, .rows = -1},
      {.name = "option on", .option = true, .content = false, .rows = 1},
      {.name = "option on, Content checked", .option = true, .content = true, .rows = -1},
  };
  for (const Case& c : cases) {
    SearchWindow w;
    addFruit(w);
    w.form.show();
    if (c.option)
      w.form.searchTab->setSearchWhileTyping(true);
    w.tab.chkContent->setChecked(c.content);
    QSignalSpy finished(w.form.searchTab, &SearchTab::searchFinishedSignal);
    w.tab.nxCbbSearch->setEditText(QString());
    w.tab.nxCbbSearch->lineEdit()->setFocus();
    QTest::keyClicks(w.tab.nxCbbSearch->lineEdit(), QStringLiteral("an"));
    // Not at each keystroke: only after the pause.
    QVERIFY2(!w.form.runState.SearchRunning && finished.isEmpty(), c.name);
    waitPastThePause();
    w.form.searchTab->waitForSearch();
    if (c.rows < 0) {
      QVERIFY2(finished.isEmpty(), c.name);
      QCOMPARE(rowCount(w), 0);
    } else {
      QCOMPARE(finished.size(), 1);
      QCOMPARE(rowCount(w), c.rows);
    }
    // Emptying the box searches nothing (it would list every entry).
    if (c.option && !c.content) {
      QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_Backspace);
      QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_Backspace);
      waitPastThePause();
      QCOMPARE(finished.size(), 1);
      QVERIFY(!w.form.runState.SearchRunning);
    }
  }
}

void TestTyping::aKeystrokeStopsTheRunningSearchAndStartsTheNext() {
  SearchWindow w;
  addFruit(w);
  w.form.show();
  w.form.searchTab->setSearchWhileTyping(true);
  // The builder "writes": each search waits for it, so it is surely running
  // when the next keystroke comes.
  w.form.runState.IndexWriting = true;
  QSignalSpy finished(w.form.searchTab, &SearchTab::searchFinishedSignal);
  w.tab.nxCbbSearch->setEditText(QString());
  w.tab.nxCbbSearch->lineEdit()->setFocus();
  QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_A);
  QTRY_VERIFY(w.form.runState.SearchRunning);
  QTRY_VERIFY(!w.form.runState.SearchFile.empty());
  QCOMPARE(w.tab.BitBttnSearch->text(), QStringLiteral("Stop"));

  QElapsedTimer stall;
  stall.start();
  QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_P);
  QVERIFY2(stall.elapsed() < 50, "a keystroke held the window");
  // The first search is let go when the pause ends, not waited for: its end
  // never reaches the tab, and the next one runs.
  waitPastThePause();
  QVERIFY(w.form.runState.SearchRunning);
  QCOMPARE(finished.size(), 0);
  QCOMPARE(w.tab.BitBttnSearch->text(), QStringLiteral("Stop"));
  w.form.runState.IndexWriting = false;
  w.form.searchTab->waitForSearch();
  QCOMPARE(finished.size(), 1);
  QCOMPARE(rowCount(w), 1);  // "ap": apple alone
  QCOMPARE(w.form.searchTab->results()->model()->index(0, ResultTableModel::ColName).data().toString(),
           QStringLiteral("apple.txt"));

  // The box emptied while a typed search runs: that search is let go and
  // the window is idle again, with nothing listed.
  w.form.runState.IndexWriting = true;
  QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_P);
  QTRY_VERIFY(w.form.runState.SearchRunning);
  w.tab.nxCbbSearch->lineEdit()->selectAll();
  QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_Backspace);
  waitPastThePause();
  QVERIFY(!w.form.runState.SearchRunning);
  QCOMPARE(w.tab.BitBttnSearch->text(), QStringLiteral("Search"));
  QCOMPARE(finished.size(), 1);
  QCOMPARE(rowCount(w), 0);
  w.form.runState.IndexWriting = false;
  w.form.searchTab->waitForSearch();
}

void TestTyping::confirmedSearchesAloneReachTheHistory() {
  SearchWindow w;
  addFruit(w);
  w.form.show();
  w.form.searchTab->setSearchWhileTyping(true);
  const std::string before = historyBytes(w);
  QSignalSpy finished(w.form.searchTab, &SearchTab::searchFinishedSignal);
  w.tab.nxCbbSearch->setEditText(QString());
  w.tab.nxCbbSearch->lineEdit()->setFocus();
  for (const char* letter : {"c", "h", "e"}) {
    QTest::keyClicks(w.tab.nxCbbSearch->lineEdit(), QString::fromLatin1(letter));
    waitPastThePause();
  }
  w.form.searchTab->waitForSearch();
  QCOMPARE(finished.size(), 3);
  QCOMPARE(historyBytes(w), before);
  QCOMPARE(w.tab.nxCbbSearch->findText(QStringLiteral("ch")), -1);

  // Enter right after a keystroke: one confirmed search, written down, and
  // no typed one behind it.
  QTest::keyClicks(w.tab.nxCbbSearch->lineEdit(), QStringLiteral("r"));
  QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_Return);
  w.form.searchTab->waitForSearch();
  waitPastThePause();
  QCOMPARE(finished.size(), 4);
  QCOMPARE(rowCount(w), 1);
  QVERIFY(historyBytes(w).starts_with("cher\n"));

  // Enter while a typed search runs confirms it instead of stopping it.
  w.form.runState.IndexWriting = true;
  QTest::keyClicks(w.tab.nxCbbSearch->lineEdit(), QStringLiteral("r"));
  QTRY_VERIFY(w.form.runState.SearchRunning);
  QTest::keyClick(w.tab.nxCbbSearch->lineEdit(), Qt::Key_Return);
  QVERIFY(w.form.runState.SearchRunning);
  w.form.runState.IndexWriting = false;
  w.form.searchTab->waitForSearch();
  QCOMPARE(rowCount(w), 1);
  QVERIFY(historyBytes(w).starts_with("cherr\ncher\n"));
}

void TestTyping::setupKeepsTheOption() {
  SearchWindow w;
  addFruit(w);
  w.form.show();
  QVERIFY(!w.form.settings->SearchWhileTyping);
  // Ticked in the open dialog, then "Cancel"; then ticked and "Ok".
  for (const char* button : {"TntButton2", "TntButton1"}) {
    bool inEffect = false;
    Dialogs::setStandingAnswer([&](QDialog* d) {
      auto* box = test::child<QCheckBox>(d, "chkSearchWhileTyping");
      if (!box->isChecked())
        box->click();
      // In effect at once, as the other options of the dialog are.
      inEffect = w.form.settings->SearchWhileTyping;
      test::child<QPushButton>(d, button)->click();
      return d->result();
    });
    w.form.TntLabel1->click();
    test::answerModalDialogsNo();
    QVERIFY(inEffect);
    QCOMPARE(w.form.settings->SearchWhileTyping, button == std::string("TntButton1"));
  }
  w.tab.nxCbbSearch->setEditText(QString());
  w.tab.nxCbbSearch->lineEdit()->setFocus();
  QTest::keyClicks(w.tab.nxCbbSearch->lineEdit(), QStringLiteral("ch"));
  waitPastThePause();
  w.form.searchTab->waitForSearch();
  QCOMPARE(rowCount(w), 1);
}

QTEST_MAIN(TestTyping)
// Giving the heap back takes its lock for milliseconds: it waits until
// the searches that typing starts have rested for its whole interval.
void TestTyping::searchesPutOffTheHeapTrim() {
  SearchWindow w;
  addFruit(w);
  w.form.show();
  w.form.searchTab->setSearchWhileTyping(true);
  auto* trim = w.form.findChild<QTimer*>(QStringLiteral("tmrTrim"));
  QVERIFY(trim && trim->isActive());
  QTest::qWait(1200);  // a clock left running would now show well under its interval
  w.tab.nxCbbSearch->lineEdit()->setFocus();
  // The clock restarted after this, when the search ended: it cannot have
  // run longer than this timer (a busy machine may take long here).
  QElapsedTimer sinceTyping;
  sinceTyping.start();
  QTest::keyClicks(w.tab.nxCbbSearch->lineEdit(), QStringLiteral("an"));
  waitPastThePause();
  w.form.searchTab->waitForSearch();
  QVERIFY(trim->isActive());
  const int remaining = trim->remainingTime();
  // (a coarse timer may move its end by some 5 % of its interval)
  QVERIFY2(remaining >= trim->interval() - sinceTyping.elapsed() - 300, qPrintable(QString::number(remaining)));
}

#include "tst_typing.moc"
