// The viewer's modes, each on a small file the test writes: rich text,
// web page, PDF, office document, sound, and text in its code pages.
#include <QAction>
#include <QActionGroup>
#include <QMediaPlayer>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

#include "core/Zip.h"
#include "results/PreviewPanel.h"
#include "results/viewer/MediaMode.h"
#include "results/viewer/RtfMode.h"
#include "results/viewer/TextMode.h"
#include "results/viewer/WebMode.h"
#include "support/TempDir.h"
#include "tst_widgets.h"
#include "ui/UiText.h"

using namespace mrv;

namespace {

// A short WAV: 8 kHz, 8 bits, one channel, a tenth of a second of a tone.
std::string wavBytes() {
  const uint32_t samples = 800;
  std::string data;
  for (uint32_t i = 0; i < samples; ++i)
    data.push_back(static_cast<char>(i % 16 < 8 ? 160 : 96));
  const auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + samples) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) +
         u16(8) + "data" + u32(samples) + data;
}

// An MP3 frame header, some silence and an ID3v1 tag.
std::string mp3Bytes() {
  const auto field = [](std::string s, size_t n) {
    s.resize(n, '\0');
    return s;
  };
  std::string bytes = std::string("\xFF\xFB\x90\x00", 4) + std::string(1000, '\0');
  bytes += "TAG" + field("Song", 30) + field("Band", 30) + field("Record", 30) + "1969" + field("", 30) + '\x11';
  return bytes;
}

struct Viewer {
  test::TempDir dir;
  PreviewPanel preview;
  Viewer() {
    preview.resize(600, 400);
    preview.show();
  }
  FsPath write(const std::string& name, const std::string& bytes) {
    test::writeFile(dir / name, bytes);
    return FsPath::fromStdString(dir / name);
  }
  QPlainTextEdit* textView() { return test::child<QPlainTextEdit>(&preview, "textView"); }
  QTextEdit* rtfView() { return test::child<QTextEdit>(&preview, "rtfView"); }
};

}  // namespace

class TestViewer : public QObject {
  Q_OBJECT
private slots:
  void richTextAndUtf8();
  void webPagePdfAndOfficeDocuments();
  void soundOpensWithoutADevice();
  void textInItsCodePages();
  void aHitShowsItsLineFromTheStart();
};

void TestViewer::richTextAndUtf8() {
  Viewer v;
  const FsPath rtf = v.write("doc.rtf", "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}"
                                        "{\\colortbl ;\\red0\\green0\\blue255;}"
                                        "\\f0\\fs20 {\\b Bold} caf\\'e9\\par {\\cf1\\i blue}\\par}");
  // "Auto" knows RTF by its start.
  v.preview.showFile(rtf);
  QCOMPARE(v.preview.shownMode(), static_cast<ViewerMode*>(v.preview.rtfMode()));
  QTextDocument* doc = v.rtfView()->document();
  QCOMPARE(doc->toPlainText(), QStringLiteral("Bold caf\u00E9\nblue"));
  QTextCursor at(doc);
  at.setPosition(1);
  QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
  QCOMPARE(at.charFormat().fontPointSize(), 10.0);
  at.setPosition(7);
  QCOMPARE(at.charFormat().fontWeight(), int(QFont::Normal));
  at.setPosition(doc->findBlockByNumber(1).position() + 1);
  QVERIFY(at.charFormat().fontItalic());
  QCOMPARE(at.charFormat().foreground().color(), QColor(Qt::blue));
  // "RTF / UTF-8" shows any other file as UTF-8.
  v.preview.chooseMode(PreviewPanel::Mode::Utf8);
  v.preview.showFile(v.write("plain.txt", "na\xC3\xAFve \xE2\x98\x95"));
  QCOMPARE(v.rtfView()->toPlainText(), QStringLiteral("na\u00EFve \u2615"));
}

void TestViewer::webPagePdfAndOfficeDocuments() {
  Viewer v;
  WebMode* web = v.preview.webMode();
  // A page, whose picture from the network is not fetched.
  v.preview.showFile(v.write("page.html", "<html><head><meta charset=\"utf-8\"></head><body><h1>Heading</h1>"
                                          "<p>caf\xC3\xA9 <img src=\"http://example.invalid/x.png\"></p></body></html>"));
  QCOMPARE(v.preview.shownMode(), static_cast<ViewerMode*>(web));
  QCOMPARE(web->shownKind(), WebMode::Kind::Html);
  QVERIFY(web->browser()->toPlainText().contains(QStringLiteral("Heading")));
  QVERIFY(web->browser()->toPlainText().contains(QStringLiteral("caf\u00E9")));
  // A page whose pictures are a named pipe and an endless device: neither
  // is read (the first would wait for a writer, the second never ends).
  QCOMPARE(::mkfifo((v.dir / "pipe").c_str(), 0600), 0);
  v.preview.showFile(v.write("odd.html", "<html><body><p>odd</p><img src=\"pipe\"><img src=\"/dev/zero\"></body></html>"));
  QVERIFY(web->browser()->toPlainText().contains(QStringLiteral("odd")));

  // A PDF of one page, written here.
  const QString pdfPath = QString::fromStdString(v.dir / "one.pdf");
  {
    QPdfWriter writer(pdfPath);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    painter.drawText(QPointF(500, 1000), QStringLiteral("Hello PDF"));
  }
  v.preview.chooseMode(PreviewPanel::Mode::Web);
  v.preview.showFile(pdfPath.toUtf8());
  QCOMPARE(web->shownKind(), WebMode::Kind::Pdf);
  QTRY_COMPARE(web->pdf()->status(), QPdfDocument::Status::Ready);
  QCOMPARE(web->pdf()->pageCount(), 1);
  QVERIFY(web->pdf()->getAllText(0).text().contains(QStringLiteral("Hello PDF")));

  // An office document: its words from the XML inside the ZIP.
  test::writeFile(v.dir / "document.xml",
                  "<w:document><w:body><w:p><w:r><w:t>Dear reader</w:t></w:r></w:p></w:body></w:document>");
  // (A name of any bytes: the archive is opened by them.)
  QVERIFY(zipWrite(v.dir / "letter \xFF\n.docx", {{"word/document.xml", v.dir / "document.xml"}}).ok());
  v.preview.showFile(FsPath::fromStdString(v.dir / "letter \xFF\n.docx"));
  QCOMPARE(web->shownKind(), WebMode::Kind::Office);
  QCOMPARE(web->browser()->toPlainText(), QStringLiteral("Dear reader\n"));

  // A file that is none of these shows as "Auto" would.
  v.preview.showFile(v.write("notes.txt", "just text"));
  QCOMPARE(v.preview.shownMode(), static_cast<ViewerMode*>(v.preview.textMode()));
  QCOMPARE(v.textView()->toPlainText(), QStringLiteral("just text"));
}

void TestViewer::soundOpensWithoutADevice() {
  Viewer v;
  MediaMode* media = v.preview.mediaMode();
  // A name that is no UTF-8 and holds a line feed still plays: the player
  // reads the file the program opened by its bytes.
  v.preview.showFile(v.write("tone \xFF\n.wav", wavBytes()));
  QCOMPARE(v.preview.shownMode(), static_cast<ViewerMode*>(media));
  if (!media->hasSoundOutput())
    QCOMPARE(media->noteText(), qText("01000660"_text));
  QTRY_COMPARE(media->player()->mediaStatus(), QMediaPlayer::LoadedMedia);
  QCOMPARE(media->player()->duration(), 100);
  // Its length shows beside the position; without a sound device "Play"
  // does not pretend to play it.
  QCOMPARE(media->timeText(), QStringLiteral("0:00.0 / 0:00.1"));
  QCOMPARE(test::child<QLabel>(&v.preview, "mediaTime")->text(), media->timeText());
  if (!media->hasSoundOutput()) {
    test::child<QPushButton>(&v.preview, "mediaPlay")->click();
    QCOMPARE(media->player()->playbackState(), QMediaPlayer::StoppedState);
  }
  // An MP3 shows its tags, read by the program's own reader.
  v.preview.showFile(v.write("song.mp3", mp3Bytes()));
  QCOMPARE(v.preview.shownMode(), static_cast<ViewerMode*>(media));
  QCOMPARE(media->tagText(), QStringLiteral("Title: Song\nArtist: Band\nAlbum: Record\nYear: 1969\nGenre: Rock"));
  // Letting go of it does not wait for the player either.
  v.preview.clear();
  QVERIFY(v.preview.shownPath().isEmpty());
  QVERIFY(media->tagText().isEmpty());
}

void TestViewer::textInItsCodePages() {
  Viewer v;
  // "Auto": UTF-8 as such, other bytes in the code page of the Text mode
  // (ANSI: Windows-1252).
  v.preview.showFile(v.write("utf8.txt", "caf\xC3\xA9"));
  QCOMPARE(v.textView()->toPlainText(), QStringLiteral("caf\u00E9"));
  const FsPath old = v.write("old.txt", "caf\xE9 \x82");
  v.preview.showFile(old);
  QCOMPARE(v.textView()->toPlainText(), QStringLiteral("caf\u00E9 \u201A"));
  QMenu* menu = test::child<QMenu>(&v.preview, "tntpmnPopupMenuPreview");
  const auto item = [menu](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };
  // OEM is IBM-850: the file on show is read again.
  v.preview.chooseMode(PreviewPanel::Mode::Text);
  v.preview.showFile(old);
  item("OEM1")->trigger();
  QCOMPARE(v.textView()->toPlainText(), QStringLiteral("caf\u00DA \u00E9"));
  QVERIFY(item("OEM1")->isChecked());
  // A code page of the viewer's own list, none of the six: none is checked.
  QMenu* all = test::child<QMenu>(&v.preview, "atvwrEncodingsMenu");
  for (QAction* a : all->actions())
    if (a->data().toByteArray() == "windows-1251")
      a->trigger();
  QCOMPARE(v.textView()->toPlainText(), QStringLiteral("caf\u0439 \u201A"));
  for (const char* name : {"ANSI1", "OEM1", "EBCDIC1", "KOI81", "ISO1", "Mac1"})
    QVERIFY2(!item(name)->isChecked(), name);
  item("ANSI1")->trigger();
  QCOMPARE(v.textView()->toPlainText(), QStringLiteral("caf\u00E9 \u201A"));
}

void TestViewer::aHitShowsItsLineFromTheStart() {
  Viewer v;
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += i == 150 ? std::string(500, 'x') + " needle\n" : "line " + std::to_string(i) + "\n";
  v.preview.showFile(v.write("long.txt", text));
  v.preview.setFindWords({QStringLiteral("needle")});
  QCOMPARE(v.textView()->textCursor().selectedText(), QStringLiteral("needle"));
  QCOMPARE(v.textView()->textCursor().blockNumber(), 150);
  QVERIFY(v.textView()->verticalScrollBar()->value() > 0);
  QCOMPARE(v.textView()->horizontalScrollBar()->value(), 0);
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
