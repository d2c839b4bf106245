#include "ui/HelpForm.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/FixedSize.h"
#include "ui/UiText.h"

namespace mrv {
namespace {

// Cell sizes of the cheat sheet, in pixels: the example column, the
// meaning column, and the content page's split of the example column into
// file pattern and words.
constexpr int kRowHeight = 17;
constexpr int kExampleWidth = 185;
constexpr int kMeaningWidth = 486;
constexpr int kPatternWidth = 79;
// Room around a cell's text.
constexpr int kCellPadding = 10;

// One cell: a fixed example, or an interface text (its number), or empty.
struct Cell {
  const char16_t* fixed = nullptr;
  TextId text{};
  bool heading = false;
};

Cell fixedCell(const char16_t* s) { return Cell{s, {}, false}; }
Cell textCell(TextId id, bool heading = false) { return Cell{nullptr, id, heading}; }

QString cellText(const Cell& c) {
  if (c.fixed)
    return QString::fromUtf16(c.fixed);
  return c.text.value >= 0 ? qText(c.text) : QString();
}

// Rows of "Search Files": example, meaning; an empty row separates groups.
struct FilesRow {
  Cell example, meaning;
};

const FilesRow kFilesRows[] = {
    // The first heading has a text of its own; the page's tab has 08000400.
    {textCell("07000000"_text, true), textCell("07000010"_text, true)},
    {fixedCell(u"*.*"), textCell("07000020"_text)},
    {fixedCell(u"doc"), textCell("07000030"_text)},
    {fixedCell(u"peter doc"), textCell("07000040"_text)},
    {fixedCell(u"peter doc / mike jpg"), textCell("07000050"_text)},
    {{}, {}},
    {textCell("08000420"_text, true), textCell("07000010"_text, true)},
    {fixedCell(u"*.doc"), textCell("07000060"_text)},
    {fixedCell(u"a*.*"), textCell("07000070"_text)},
    {fixedCell(u"a*.* / b*.*"), textCell("07000080"_text)},
    {fixedCell(u"*?is???t*"), fixedCell(u"This is a test")},
    {{}, {}},
    {textCell("08000430"_text, true), textCell("07000010"_text, true)},
    {fixedCell(u"*.* <home>"), textCell("07000100"_text)},
    {fixedCell(u"*.jpg <Canon> <Nikon>"), textCell("07000110"_text)},
    {fixedCell(u"*.* </srv/photos>"), textCell("07000120"_text)},
};

// Rows of "Search Content": pattern, words (both empty: one example cell
// across the pair), meaning, and how many rows the row's cells span.
struct ContentRow {
  Cell pattern, words, meaning;
  int span = 1;
};

const ContentRow kContentRows[] = {
    {textCell("08000260"_text, true), {}, textCell("07000010"_text, true)},
    {fixedCell(u"*.txt"), fixedCell(u"pizza"), textCell("08000600"_text)},
    {fixedCell(u"*.txt"), fixedCell(u"pizza cola"), textCell("08000610"_text)},
    {fixedCell(u"*.txt"), fixedCell(u"pizza / cola"), textCell("08000620"_text)},
    {{}, {}, {}},
    {textCell("08000270"_text, true), {}, textCell("08000530"_text, true)},
    {fixedCell(u"*.mp3"), {}, textCell("08000630"_text), 3},
    {{}, {}, {}},
    {textCell("08000280"_text, true), {}, textCell("08000530"_text, true)},
    {fixedCell(u"*.jpg / *.tif"), {}, textCell("08000640"_text), 3},
};

QTableWidgetItem* item(const Cell& c) {
  auto* i = new QTableWidgetItem(cellText(c));
  i->setFlags(Qt::ItemIsEnabled);
  if (c.heading)
    i->setBackground(QColor(0xC0, 0xC0, 0xC0));  // silver
  return i;
}

int contentRowCount() {
  int rows = 0;
  for (const ContentRow& r : kContentRows)
    rows += r.span;
  return rows;
}

}  // namespace

THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  // The font of the settings, from the window; the size follows it.
  setAttribute(Qt::WA_WindowPropagation);
  keepFixedSize(this, {716 + 10, 418 + 10});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 15, 5, 5);  // the border, and the strip above the pages
  tntPageControl = new QTabWidget(this);
  tntPageControl->setObjectName(QStringLiteral("tntPageControl"));
  tntPageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; }"));
  tntTab1 = buildPage(filesTable, "filesTable", static_cast<int>(std::size(kFilesRows)), false,
                      filesLanguageHeading, filesLanguageNote);
  tntTab1->setObjectName(QStringLiteral("tntTab1"));
  tntTab2 = buildPage(contentTable, "contentTable", contentRowCount(), true, contentLanguageHeading,
                      contentLanguageNote);
  tntTab2->setObjectName(QStringLiteral("tntTab2"));
  tntPageControl->addTab(tntTab1, QString());
  tntPageControl->addTab(tntTab2, QString());
  layout->addWidget(tntPageControl);
  // Bold, and otherwise the window's font.
  QFont bold;
  bold.setBold(true);
  filesLanguageHeading->setFont(bold);
  contentLanguageHeading->setFont(bold);
  retranslate();
}

QWidget* THelpForm::buildPage(QTableWidget*& table, const char* tableName, int rows, bool splitPattern,
                              QLabel*& languageHeading, QLabel*& languageNote) {
  auto* page = new QWidget(tntPageControl);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(4, 4, 4, 4);
  table = new QTableWidget(rows, 3, page);
  table->setObjectName(QLatin1String(tableName));
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->setFrameShape(QFrame::Panel);
  table->setFrameShadow(QFrame::Sunken);
  table->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setWordWrap(true);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Three columns on both pages; on "Search Files" the first two always
  // make one example cell (fitTables sizes them).
  table->setProperty("splitPattern", splitPattern);
  table->setRowCount(rows);
  column->addWidget(table);

  auto* note = new QFrame(page);
  note->setObjectName(QLatin1String(tableName) + QStringLiteral("Language"));
  auto* noteColumn = new QVBoxLayout(note);
  noteColumn->setContentsMargins(0, 6, 0, 0);
  languageHeading = new QLabel(note);
  languageNote = new QLabel(note);
  languageNote->setWordWrap(true);
  noteColumn->addWidget(languageHeading);
  noteColumn->addWidget(languageNote);
  column->addWidget(note);
  column->addStretch();
  return page;
}

void THelpForm::retranslate() {
  setWindowTitle(qText(texts::HelpLabel));
  tntPageControl->setTabText(0, qText("08000400"_text));
  tntPageControl->setTabText(1, qText("08000410"_text));
  for (QLabel* heading : {filesLanguageHeading, contentLanguageHeading})
    heading->setText(qText("07000130"_text));
  for (QLabel* note : {filesLanguageNote, contentLanguageNote})
    note->setText(qText("07000140"_text));

  filesTable->clearSpans();
  int row = 0;
  for (const FilesRow& r : kFilesRows) {
    filesTable->setSpan(row, 0, 1, 2);
    filesTable->setItem(row, 0, item(r.example));
    filesTable->setItem(row, 2, item(r.meaning));
    ++row;
  }

  contentTable->clearSpans();
  row = 0;
  for (const ContentRow& r : kContentRows) {
    const bool split = r.words.fixed != nullptr;
    if (split) {
      contentTable->setItem(row, 0, item(r.pattern));
      contentTable->setItem(row, 1, item(r.words));
    } else {
      contentTable->setSpan(row, 0, r.span, 2);
      contentTable->setItem(row, 0, item(r.pattern));
    }
    if (r.span > 1)
      contentTable->setSpan(row, 2, r.span, 1);
    contentTable->setItem(row, 2, item(r.meaning));
    row += r.span;
  }
  fitTables();
}

void THelpForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange && filesTable)
    fitTables();
}

// The design's cells, or larger where the font or the language's texts need
// it: rows one line high, the example and the meaning columns as wide as
// their longest text.
void THelpForm::fitTables() {
  for (QTableWidget* table : {filesTable, contentTable}) {
    const QFontMetrics metrics = table->fontMetrics();
    const int rowHeight = std::max(kRowHeight, metrics.height() + 4);
    int example = kExampleWidth, pattern = kPatternWidth, meaning = kMeaningWidth;
    const bool split = table->property("splitPattern").toBool();
    for (int row = 0; row < table->rowCount(); ++row) {
      const auto need = [&](int column) {
        const QTableWidgetItem* i = table->item(row, column);
        return i ? metrics.horizontalAdvance(i->text()) + kCellPadding : 0;
      };
      // A cell across two columns (or rows) gets the room of both.
      if (split && table->columnSpan(row, 0) == 1) {
        pattern = std::max(pattern, need(0));
        example = std::max(example, pattern + need(1));
      } else {
        example = std::max(example, need(0));
      }
      if (table->rowSpan(row, 2) == 1)
        meaning = std::max(meaning, need(2));
    }
    const int first = split ? pattern : example / 2;
    table->setColumnWidth(0, first);
    table->setColumnWidth(1, example - first);
    table->setColumnWidth(2, meaning);
    table->verticalHeader()->setMinimumSectionSize(rowHeight);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int row = 0; row < table->rowCount(); ++row)
      table->setRowHeight(row, rowHeight);
    const int frame = 2 * table->frameWidth();
    table->setFixedSize(example + meaning + frame, table->rowCount() * rowHeight + frame);
  }
}

}  // namespace mrv
