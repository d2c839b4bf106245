/*
 * Shows a file, read up to 16 MiB, either as rich text built from the RTF reader's paragraphs and
 * runs or as UTF-8 plain text. open chooses between them with looksLikeRtf. The track bar's point
 * size scales RTF sizes relative to kPlainPoints, or sets the font of the plain text.
 * setTextPoints reopens the remembered path so that the new size applies.
 */
#include "results/viewer/RtfMode.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "results/PreviewText.h"
#include "results/viewer/TextFind.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// 16 MiB. Only this much is read, so a larger file shows only its beginning.
constexpr qint64 kMaxRtfBytes = 16 << 20;
// The point size the track bar's middle position stands for: RTF sizes
// are shown as written there.
constexpr int kPlainPoints = 9;

Qt::Alignment alignmentOf(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::Centre: return Qt::AlignHCenter;
    case RtfAlignment::Right: return Qt::AlignRight;
    case RtfAlignment::Justify: return Qt::AlignJustify;
    case RtfAlignment::Left: break;
  }
  return Qt::AlignLeft;
}

}  // namespace

RtfMode::RtfMode(QWidget* parent) : QObject(parent) {
  rtfView = named(new QTextEdit(parent), "rtfView");
  rtfView->setReadOnly(true);
  rtfView->setAcceptRichText(true);
}

void RtfMode::fillDocument(QTextDocument& doc, const RtfDocument& rtf, double scale) {
  doc.clear();
  QTextCursor cursor(&doc);
  bool first = true;
  for (const RtfParagraph& p : rtf.paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(alignmentOf(p.alignment));
    // A cleared document already holds one empty block. The first paragraph formats it instead of
    // adding a block, which would leave an empty first line.
    if (first)
      cursor.setBlockFormat(block);
    else
      cursor.insertBlock(block);
    first = false;
    for (const RtfRun& run : p.runs) {
      QTextCharFormat f;
      f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(run.italic);
      f.setFontUnderline(run.underline);
      // Half points to points, then scaled. Example: 24 half points at points_ 12 gives 12 × 12/9
      // = 16 pt. The result is never below 1.
      f.setFontPointSize(std::max(1.0, run.halfPoints / 2.0 * scale));
      // An automatic colour leaves the view's default text colour.
      if (run.colour != kRtfAutoColour)
        f.setForeground(QColor::fromRgb(run.colour));
      // A line break inside a paragraph is the document's line separator.
      QString text = qs(run.text);
      text.replace(u'\n', QChar::LineSeparator);
      cursor.insertText(text, f);
    }
  }
}

QWidget* RtfMode::widget() { return rtfView; }

bool RtfMode::open(const FsPath& path) {
  const std::unique_ptr<QFile> file = openForReading(path);
  if (!file)
    return false;
  const QByteArray bytes = file->read(kMaxRtfBytes);
  const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
  // The path is remembered only once the file has opened, so a failed open keeps the previous file
  // and its path.
  path_ = path;
  if (looksLikeRtf(view)) {
    fillDocument(*rtfView->document(), readRtf(view), static_cast<double>(points_) / kPlainPoints);
  } else {
    rtfView->setPlainText(qs(utf8Text(view)));
    QFont f = rtfView->font();
    f.setPointSize(points_);
    rtfView->setFont(f);
  }
  toStart();
  return true;
}

void RtfMode::close() {
  path_.clear();
  rtfView->clear();
}

bool RtfMode::find(const QString& text, QTextDocument::FindFlags flags) { return findInView(rtfView, text, flags); }

void RtfMode::toStart() { toStartOf(rtfView); }

void RtfMode::setTextPoints(int points) {
  points_ = points;
  // The file is read again at the new size.
  if (!path_.isEmpty()) {
    // A copy is passed, so open's argument is not the same member it assigns.
    const FsPath path = path_;
    open(path);
  }
}

}  // namespace mrv
