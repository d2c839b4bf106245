/*
 * Shows a file as plain text in one of five kinds, chosen with setKind before open. The kinds are
 * text decoded in the current code page, bytes, hex lines, UTF-16 and UTF-8. At most 4 MiB is
 * read, or 256 KiB for hex. The menu holds a word-wrap toggle, six checkable encodings and an item
 * that pops up the longer code-page list. Choosing from either list goes through setCodePage,
 * which stores the page, rechecks the six items and emits codePageChanged. The view is not
 * redecoded here; the owner reopens the file.
 */
#include "results/viewer/TextMode.h"

#include <QActionGroup>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>

#include "results/viewer/TextFind.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// 4 MiB; files beyond this are shown truncated.
constexpr qint64 kMaxTextBytes = 4 << 20;
// 256 KiB, smaller than the text limit because each byte becomes several characters of hex text.
constexpr qint64 kMaxHexBytes = 256 << 10;

// The six encodings of the menu, as their items are named.
const struct {
  const char* name;
  const char* caption;
  TextEncoding encoding;
} kEncodings[] = {{"ANSI1", "ANSI", TextEncoding::Ansi},       {"OEM1", "OEM", TextEncoding::Oem},
                  {"EBCDIC1", "EBCDIC", TextEncoding::Ebcdic}, {"KOI81", "KOI8", TextEncoding::Koi8},
                  {"ISO1", "ISO", TextEncoding::Iso},          {"Mac1", "Mac", TextEncoding::Mac}};

// The longer list of the viewer's own encodings menu: caption, ICU name.
const struct {
  const char* caption;
  const char* codePage;
} kAllCodePages[] = {
    {"UTF-8", "UTF-8"},
    {"Windows-1250 (Central European)", "windows-1250"},
    {"Windows-1251 (Cyrillic)", "windows-1251"},
    {"Windows-1252 (Western, ANSI)", "windows-1252"},
    {"Windows-1253 (Greek)", "windows-1253"},
    {"Windows-1254 (Turkish)", "windows-1254"},
    {"Windows-1255 (Hebrew)", "windows-1255"},
    {"Windows-1256 (Arabic)", "windows-1256"},
    {"Windows-1257 (Baltic)", "windows-1257"},
    {"Windows-1258 (Vietnamese)", "windows-1258"},
    {"Windows-874 (Thai)", "windows-874"},
    {"IBM-437 (DOS United States)", "ibm-437"},
    {"IBM-850 (DOS Western, OEM)", "ibm-850"},
    {"IBM-852 (DOS Central European)", "ibm-852"},
    {"IBM-866 (DOS Cyrillic)", "ibm-866"},
    {"IBM-037 (EBCDIC)", "ibm-037"},
    {"ISO-8859-1 (Latin-1)", "ISO-8859-1"},
    {"ISO-8859-2 (Latin-2)", "ISO-8859-2"},
    {"ISO-8859-5 (Cyrillic)", "ISO-8859-5"},
    {"ISO-8859-7 (Greek)", "ISO-8859-7"},
    {"ISO-8859-15 (Latin-9)", "ISO-8859-15"},
    {"KOI8-R (Russian)", "KOI8-R"},
    {"KOI8-U (Ukrainian)", "KOI8-U"},
    {"Mac Roman", "macintosh"},
    {"Shift_JIS (Japanese)", "Shift_JIS"},
    {"EUC-JP (Japanese)", "EUC-JP"},
    {"GB18030 (Chinese)", "GB18030"},
    {"Big5 (Chinese)", "Big5"},
    {"EUC-KR (Korean)", "EUC-KR"},
};

// Points into the array without copying. In open the temporary array from head() lives until the
// decoding call returns.
std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<size_t>(bytes.size())}; }

// An unopenable file gives empty bytes, so open still returns true and shows empty text.
QByteArray head(const FsPath& path, qint64 bytes) {
  const std::unique_ptr<QFile> f = openForReading(path);
  return f ? f->read(bytes) : QByteArray();
}

}  // namespace

// Starts on ANSI's code page, matching the item checked in buildMenu.
TextMode::TextMode(QWidget* parent) : QObject(parent), codePage_(codePageOf(TextEncoding::Ansi)) {
  textView = named(new QPlainTextEdit(parent), "textView");
  textView->setReadOnly(true);
  // Unwrapped, matching WordWarp1, which starts unchecked.
  textView->setLineWrapMode(QPlainTextEdit::NoWrap);
  textView->setFont(QFont(QStringLiteral("Courier New"), 9));
  buildMenu(parent);
}

void TextMode::buildMenu(QWidget* parent) {
  ext1 = named(new QMenu(parent), "ext1");
  ext1->menuAction()->setObjectName(QStringLiteral("ext1"));
  WordWarp1 = ext1->addAction(QString());
  WordWarp1->setObjectName(QStringLiteral("WordWarp1"));
  WordWarp1->setCheckable(true);
  connect(WordWarp1, &QAction::toggled, this, [this](bool on) {
    textView->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  });
  Encoding1 = named(ext1->addMenu(QString()), "Encoding1");
  Encoding1->menuAction()->setObjectName(QStringLiteral("Encoding1"));
  encodings_ = new QActionGroup(this);
  // "Encodings Menu" may choose a code page that is none of the six.
  encodings_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const auto& e : kEncodings) {
    QAction* a = Encoding1->addAction(QString::fromUtf8(e.caption));
    a->setObjectName(QLatin1String(e.name));
    a->setCheckable(true);
    a->setChecked(e.encoding == TextEncoding::Ansi);
    // Each item carries its code page, which setCodePage receives and checkEncodingItem compares
    // with codePage_.
    a->setData(QByteArray(codePageOf(e.encoding)));
    encodings_->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { setCodePage(a->data().toByteArray()); });
  }
  EncodingsMenu1 = ext1->addAction(QString());
  EncodingsMenu1->setObjectName(QStringLiteral("EncodingsMenu1"));
  connect(EncodingsMenu1, &QAction::triggered, this, &TextMode::showEncodingsMenu);
  // This menu is not added to ext1. showEncodingsMenu pops it up by itself.
  allEncodings_ = named(new QMenu(parent), "atvwrEncodingsMenu");
  for (const auto& c : kAllCodePages) {
    QAction* a = allEncodings_->addAction(QString::fromUtf8(c.caption));
    // These items are not in an action group; showEncodingsMenu sets their checks from codePage_
    // each time before showing.
    a->setCheckable(true);
    a->setData(QByteArray(c.codePage));
    connect(a, &QAction::triggered, this, [this, a] { setCodePage(a->data().toByteArray()); });
  }
}

void TextMode::retranslate() {
  ext1->setTitle(qText("01000420"_text));
  WordWarp1->setText(qText("01000500"_text));
  Encoding1->setTitle(qText("01000510"_text));
  EncodingsMenu1->setText(qText("01000520"_text));
}

void TextMode::showEncodingsMenu() {
  for (QAction* a : allEncodings_->actions())
    a->setChecked(a->data().toByteArray() == codePage_);
  // exec blocks until an item is chosen or the menu is dismissed. A choice runs setCodePage
  // through the item's triggered connection.
  allEncodings_->exec(QCursor::pos());
}

void TextMode::setCodePage(const QByteArray& name) {
  codePage_ = name;
  // Keeps the six items in step whichever list made the choice.
  checkEncodingItem();
  emit codePageChanged();
}

void TextMode::checkEncodingItem() {
  // The item whose data equals codePage_ becomes checked. If none matches, all six end up
  // unchecked.
  for (QAction* a : encodings_->actions())
    a->setChecked(a->data().toByteArray() == codePage_);
}

QWidget* TextMode::widget() { return textView; }

bool TextMode::open(const FsPath& path) {
  Text text;
  // The kind set before the call decides how the bytes are decoded. Changing it does not redecode
  // a file already shown.
  switch (kind_) {
    case Kind::Hex: text = hexLines(view(head(path, kMaxHexBytes))); break;
    case Kind::Binary: text = byteText(view(head(path, kMaxTextBytes))); break;
    case Kind::Unicode: text = utf16Text(view(head(path, kMaxTextBytes))); break;
    case Kind::Utf8: text = utf8Text(view(head(path, kMaxTextBytes))); break;
    // Decoded with the code page's name as stored by setCodePage.
    case Kind::Text: text = decodeCodePage(view(head(path, kMaxTextBytes)), codePage_.constData()); break;
  }
  textView->setPlainText(qs(text));
  toStart();
  return true;
}

void TextMode::close() { textView->clear(); }

bool TextMode::find(const QString& text, QTextDocument::FindFlags flags) { return findInView(textView, text, flags); }

void TextMode::toStart() { toStartOf(textView); }

// Only the font changes, so the text shown is not reread.
void TextMode::setTextPoints(int points) {
  QFont f = textView->font();
  f.setPointSize(points);
  textView->setFont(f);
}

}  // namespace mrv
