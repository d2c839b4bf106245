#include "search/SearchStatusLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The design height of the line, and of the gauge's own row when the
// panels wrap.
constexpr int kDesignHeight = 24;
constexpr int kGaugeRow = 10;

TextId wordOf(int panel) {
  constexpr TextId words[] = {texts::SearchFoundWord, texts::SearchTimeWord, texts::SearchSizeWord,
                              texts::SearchSelectedWord};
  return words[panel];
}

}  // namespace

SearchStatusLine::SearchStatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlPanelStatus"));
  const char* names[] = {"tntpnlFoundSearch", "tntpnlTimeSearch", "tntpnlSizeSearch", "tntpnlSelectedSearch"};
  for (int p = 0; p < PanelCount; ++p)
    panels_[p] = statusPanel(this, names[p]);
  tntpnlPanelGauge = named(new QWidget(this), "tntpnlPanelGauge");
  auto* gauge = new QHBoxLayout(tntpnlPanelGauge);
  gauge->setContentsMargins(0, 2, 0, 2);
  GaugeContent = named(new QProgressBar(tntpnlPanelGauge), "GaugeContent");
  GaugeContent->setTextVisible(false);
  GaugeContent->setValue(0);
  gauge->addWidget(GaugeContent);
  retranslate();
}

void SearchStatusLine::show(Panel panel, const QString& value) {
  values_[panel] = value;
  const QString word = qText(wordOf(panel));
  panels_[panel]->setText(value.isEmpty() ? word : word + u' ' + value);
}

QSize SearchStatusLine::minimumSizeHint() const {
  // Two words with a short count to a row; a longer text takes a row of its
  // own rather than widen the window (which would grow with every count).
  int widest = 0;
  for (int p = 0; p < PanelCount; ++p) {
    const QLabel* label = panels_[p];
    const QMargins m = label->contentsMargins();
    const int word = label->fontMetrics().horizontalAdvance(qText(wordOf(p)) + QStringLiteral(" 9,999"));
    widest = std::max(widest, word + m.left() + m.right() + 2 * label->frameWidth() + 4);
  }
  return {2 * widest, minimumHeight()};
}

void SearchStatusLine::showFound(const QString& value) { show(Found, value); }

void SearchStatusLine::showTime(const QString& value) { show(Time, value); }

void SearchStatusLine::showSize(const QString& value) { show(Size, value); }

void SearchStatusLine::showSelected(const QString& value) { show(Selected, value); }

void SearchStatusLine::showCaptions() {
  for (int p = 0; p < PanelCount; ++p)
    show(static_cast<Panel>(p), QString());
}

void SearchStatusLine::retranslate() {
  // New words, the same values; the words decide the layout.
  for (int p = 0; p < PanelCount; ++p)
    show(static_cast<Panel>(p), values_[p]);
  relayout();
  updateGeometry();
}

void SearchStatusLine::startGauge(int64_t maximum) {
  // The bar counts in int: a list longer than that moves it in steps.
  gaugeScale_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
  // A bar from 0 to 0 would turn into a busy animation that outlives the
  // search; an empty list shows an empty bar instead.
  GaugeContent->setRange(0, static_cast<int>(std::max<int64_t>(1, maximum / gaugeScale_)));
  GaugeContent->setValue(0);
  GaugeContent->setTextVisible(true);
}

void SearchStatusLine::moveGauge(int64_t position) { GaugeContent->setValue(static_cast<int>(position / gaugeScale_)); }

void SearchStatusLine::stopGauge() {
  // Without its text first: the hint that follows the gauge then empties.
  GaugeContent->setTextVisible(false);
  GaugeContent->setValue(0);
}

void SearchStatusLine::clearGauge() { GaugeContent->setValue(0); }

int SearchStatusLine::need(Panel panel) const {
  // Measured on a long value of its kind, not on the one shown: the line's
  // layout then depends on its width, font and words alone, and does not
  // change (wrap, shrink the gauge, take a row from the grid) when a
  // selection or a search changes a value.
  static const QString samples[] = {QStringLiteral(" 99,999"), QStringLiteral(" 01s 234ms"),
                                    QStringLiteral(" 999.99 MB"), QStringLiteral(" 99,999")};
  const QLabel* label = panels_[panel];
  const QMargins m = label->contentsMargins();
  const QString text = qText(wordOf(panel)) + samples[panel];
  // The frame and the label's margins, and a little air.
  return label->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * label->frameWidth() + 4;
}

void SearchStatusLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void SearchStatusLine::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    relayout();
    updateGeometry();
  }
}

void SearchStatusLine::relayout() {
  const int w = width();
  const int rowHeight = std::max(kDesignHeight, fontMetrics().height() + 8);
  int needs[PanelCount];
  int widest = 0, total = 0;
  for (int p = 0; p < PanelCount; ++p) {
    needs[p] = need(static_cast<Panel>(p));
    widest = std::max(widest, needs[p]);
    total += needs[p];
  }
  const int fifth = w / 5;
  int rows = 1;
  // The design's fifths while a long value of each kind fits them.
  if (widest <= fifth) {
    // The design: a fifth each, left to right, and the gauge in the rest.
    int x = 0;
    for (QLabel* panel : panels_) {
      panel->setGeometry(x, 0, fifth, rowHeight);
      x += fifth;
    }
    tntpnlPanelGauge->setGeometry(x, 0, w - x, rowHeight);
  } else if (total + fifth / 2 <= w) {
    // Each as wide as its text, the spare shared; the gauge keeps half a fifth.
    const int spare = (w - fifth / 2 - total) / PanelCount;
    int x = 0;
    for (int p = 0; p < PanelCount; ++p) {
      panels_[p]->setGeometry(x, 0, needs[p] + spare, rowHeight);
      x += needs[p] + spare;
    }
    tntpnlPanelGauge->setGeometry(x, 0, w - x, rowHeight);
  } else {
    // Two to a row, or one when half the line is still too narrow, and the
    // gauge in a thin row of its own.
    const int perRow = widest <= w / 2 ? 2 : 1;
    rows = PanelCount / perRow;
    const int each = w / perRow;
    for (int p = 0; p < PanelCount; ++p)
      panels_[p]->setGeometry((p % perRow) * each, (p / perRow) * rowHeight,
                              p % perRow == perRow - 1 ? w - (p % perRow) * each : each, rowHeight);
    tntpnlPanelGauge->setGeometry(0, rows * rowHeight, w, kGaugeRow);
  }
  const int height = rows * rowHeight + (rows > 1 ? kGaugeRow : 0);
  if (minimumHeight() != height || maximumHeight() != height)
    setFixedHeight(height);
}

}  // namespace mrv
