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
#include <QtTest>

#include "results/PreviewPanel.h"
#include "results/ResultList.h"
#include "results/ResultTableModel.h"
#include "search/TSearchPanel.h"
#include "tst_searchFixture.h"
#include "ui/CollapsibleSplitter.h"

using namespace mrv;
using mrv::test::SearchWindow;

namespace {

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
    form.resize(1200, 700);
    form.show();
    form.jvntscpspltrSpliterPreview->setCollapsed(false);
    if (!QTest::qWaitForWindowExposed(&form))
      qWarning("the window was not exposed");
    form.searchTab->panel()->nxCbbSearch->setEditText(QStringLiteral("*"));
    form.searchTab->panel()->BitBttnSearch->click();
    form.searchTab->waitForSearch();
    preview = form.searchTab->preview();
  }
  // Makes the row of this name the only selected and current one.
  void select(const char* name) {
    ResultList& list = *form.searchTab->results();
    for (int row = 0; row < list.model()->rowCount(); ++row)
      if (list.model()->name(row) == fromUtf8(name)) {
        list.nxtgrdResult->setCurrentIndex(list.model()->index(row, 0));
        list.nxtgrdResult->selectRow(row);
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
};

void TestPreview::autoShowsTextPictureOrBytesAndFoldersCloseIt() {
  PreviewWindow w;
  QCOMPARE(w.form.searchTab->results()->model()->rowCount(), 4);
  w.select("notes.txt");
  QCOMPARE(w.preview->shownPath(), QString::fromStdString(w.dir + "notes.txt"));
  QVERIFY(w.preview->textView->toPlainText().contains(QStringLiteral("the pizza is here")));
  QVERIFY(w.preview->tntpnl18->isVisibleTo(w.preview->tntpnl18->parentWidget()));
  w.select("pic.png");
  QVERIFY(w.preview->showingImage());
  QCOMPARE(w.preview->TntTrackBar1->value(), 4);
  QVERIFY(!w.preview->tntpnl18->isVisibleTo(w.preview->tntpnl18->parentWidget()));
  w.select("data.bin");
  QVERIFY(w.preview->textView->toPlainText().startsWith(QStringLiteral("00000000  01 02 00 03 20 61 62 63")));
  w.select("sub");
  QVERIFY(w.preview->shownPath().isEmpty());
  // A mode chosen in the menu reopens the file in it.
  w.select("notes.txt");
  w.preview->chooseMode(PreviewPanel::Mode::Hex);
  QVERIFY(w.preview->textView->toPlainText().startsWith(QStringLiteral("00000000  66 69 72 73")));
  // Text mode in another encoding: the file on show is read again as
  // EBCDIC, where the bytes 81 82 are "ab".
  test::writeFile(w.dir + "notes.txt", "\x81\x82");
  w.preview->chooseMode(PreviewPanel::Mode::Text);
  w.preview->tntpmnPopupMenuPreview->findChild<QAction*>(QStringLiteral("actEbcdic"))->trigger();
  QCOMPARE(w.preview->textView->toPlainText(), QStringLiteral("ab"));
}

void TestPreview::trackBarZoomsPicturesAndSizesText() {
  PreviewWindow w;
  w.select("pic.png");
  const int fitted = w.preview->imageView->pixmap().width();
  QVERIFY(fitted > 0);
  w.preview->TntTrackBar1->setValue(5);
  const int zoomedIn = w.preview->imageView->pixmap().width();
  QVERIFY(zoomedIn > fitted);
  w.preview->TntTrackBar1->setValue(3);
  QVERIFY(w.preview->imageView->pixmap().width() < zoomedIn);
  // The picture options of the menu: original size, a quarter turn.
  const auto act = [&](const char* name) {
    QAction* a = w.preview->tntpmnPopupMenuPreview->findChild<QAction*>(QLatin1String(name));
    QVERIFY2(a, name);
    a->trigger();
  };
  act("actOriginalSize");
  QCOMPARE(w.preview->imageView->pixmap().size(), QSize(300, 200));
  act("actRotateRight");
  QCOMPARE(w.preview->imageView->pixmap().size(), QSize(200, 300));
  w.select("notes.txt");
  w.preview->TntTrackBar1->setValue(7);
  QCOMPARE(w.preview->textView->font().pointSize(), 16);
}

void TestPreview::searchBarFindsInTheText() {
  PreviewWindow w;
  w.select("notes.txt");
  w.preview->setFindWords({QStringLiteral("line"), QStringLiteral("pizza")});
  QCOMPARE(w.preview->textView->textCursor().selectedText(), QStringLiteral("line"));
  QVERIFY(w.preview->findNext(false));  // the second "line"
  QCOMPARE(w.preview->textView->textCursor().blockNumber(), 2);
  QVERIFY(!w.preview->findNext(false));  // none after it: the next press starts over
  QVERIFY(w.preview->findNext(false));
  QCOMPARE(w.preview->textView->textCursor().blockNumber(), 0);
  QVERIFY(!w.preview->find(QStringLiteral("absent")));
  QVERIFY(!w.preview->textView->textCursor().hasSelection());
}

void TestPreview::thumbnailsForTheSelection() {
  PreviewWindow w;
  w.preview->chooseMode(PreviewPanel::Mode::Thumbnails);
  QCOMPARE(w.preview->TntTrackBar1->maximum(), 3);
  QCOMPARE(w.preview->TntTrackBar1->value(), 2);
  QCOMPARE(w.preview->EasyThum->count(), 0);
  w.form.searchTab->results()->nxtgrdResult->selectAll();
  QCOMPARE(w.preview->EasyThum->count(), 4);
  QCOMPARE(w.preview->EasyThum->item(0)->text(), QStringLiteral("data.bin"));
  // Pictures are made when the items are painted, at the thumbnail size.
  QTRY_VERIFY(!w.preview->EasyThum->item(2)->icon().isNull());
  QCOMPARE(w.preview->EasyThum->item(2)->icon().availableSizes().value(0), QSize(160, 120));
  w.preview->TntTrackBar1->setValue(3);
  QCOMPARE(w.preview->EasyThum->iconSize(), QSize(200, 150));
  QTRY_COMPARE(w.preview->EasyThum->item(2)->icon().availableSizes().value(0), QSize(200, 150));
  // Enter or a double-click opens the item's file.
  QList<QUrl> opened;
  Dialogs::recordUrls([&](const QUrl& url) { opened.append(url); });
  emit w.preview->EasyThum->itemActivated(w.preview->EasyThum->item(1));
  Dialogs::recordUrls(nullptr);
  QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(w.dir + "notes.txt"))}));

  // Selected thumbnails drag out as file addresses; their menu copies paths.
  QListWidget* thumbs = w.preview->EasyThum;
  thumbs->item(1)->setSelected(true);
  thumbs->item(2)->setSelected(true);
  std::unique_ptr<QMimeData> dragged(thumbs->model()->mimeData(thumbs->selectionModel()->selectedIndexes()));
  QVERIFY(dragged);
  QCOMPARE(dragged->urls().size(), 2);
  QVERIFY(dragged->urls().contains(QUrl::fromLocalFile(QString::fromStdString(w.dir + "pic.png"))));
  w.preview->popThumbnails->findChild<QAction*>(QStringLiteral("actThumbCopyPath"))->trigger();
  QVERIFY(QApplication::clipboard()->text().contains(QString::fromStdString(w.dir + "notes.txt")));
}

void TestPreview::aCollapsedPanelAndADeleteLetGo() {
  PreviewWindow w;
  w.select("pic.png");
  QVERIFY(w.preview->showingImage());
  Dialogs::setNextAnswer([](QDialog*) { return int(QDialog::Accepted); });
  w.form.btnDeleteFiles->click();
  QVERIFY(w.preview->shownPath().isEmpty());
  QVERIFY(!fileExists(w.dir + "pic.png"));
  w.form.jvntscpspltrSpliterPreview->setCollapsed(true);
  w.select("notes.txt");
  QVERIFY(w.preview->shownPath().isEmpty());
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
