/*
 * Makes eight child push buttons, each clicking straight into the matching request signal, and
 * places them by hand instead of with a layout. Captions come from retranslate, which lays the
 * buttons out again, as do a resize and a font change. The layout measures the widest captioned
 * button, picks how many buttons share a row, and fixes the widget's height to the rows needed, so
 * the row grows taller when buttons wrap.
 */
#include "results/ResultButtons.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

namespace {
// The design: a row 30 pixels high, buttons 26.
constexpr int kDesignButtonHeight = 26;
}  // namespace

ResultButtons::ResultButtons(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlButtons"));
  // One row before any layout: a 26-pixel button with 2 pixels above and below.
  setFixedHeight(kDesignButtonHeight + 4);
  const auto button = [this](const char* name, void (ResultButtons::*request)()) {
    auto* b = named(new QPushButton(this), name);
    connect(b, &QPushButton::clicked, this, request);
    return b;
  };
  btnSelectAll = button("btnSelectAll", &ResultButtons::selectAll);
  btnSelectNone = button("btnSelectNone", &ResultButtons::selectNone);
  btnOpenFolder = button("btnOpenFolder", &ResultButtons::openFolders);
  btnClipboard = button("btnClipboard", &ResultButtons::copyToClipboard);
  btnCopyFiles = button("btnCopyFiles", &ResultButtons::copyFiles);
  btnMoveFiles = button("btnMoveFiles", &ResultButtons::moveFiles);
  btnDeleteFiles = button("btnDeleteFiles", &ResultButtons::deleteFiles);
  btnExportFiles = button("btnExportFiles", &ResultButtons::exportFiles);
  retranslate();
}

void ResultButtons::retranslate() {
  btnSelectAll->setText(qText("01000210"_text));
  btnSelectNone->setText(qText("01000220"_text));
  btnOpenFolder->setText(qText("01000230"_text));
  btnClipboard->setText(qText("01000235"_text));
  btnCopyFiles->setText(qText("01000240"_text));
  btnMoveFiles->setText(qText("01000250"_text));
  btnDeleteFiles->setText(qText("01000260"_text));
  btnExportFiles->setText(qText("01000270"_text));
  relayout();
  updateGeometry();
}

void ResultButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ResultButtons::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    relayout();
    updateGeometry();
  }
}

int ResultButtons::widestButton() const {
  // Margin and frame on both sides plus 4 spare pixels, taken from the first button's style and
  // used for every button.
  const int padding = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, btnSelectAll) +
                           style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, btnSelectAll)) + 4;
  int widest = 0;
  for (const QPushButton* b : findChildren<QPushButton*>())
    widest = std::max(widest, b->fontMetrics().horizontalAdvance(b->text()) + padding);
  return widest;
}

// Room for two buttons to a row: with a widest button of 100, 2 * 101 + 5 = 207 pixels.
QSize ResultButtons::minimumSizeHint() const { return {2 * (widestButton() + 1) + 5, minimumHeight()}; }

void ResultButtons::relayout() {
  QPushButton* const row[] = {btnSelectAll, btnSelectNone, btnOpenFolder,  btnClipboard,
                              btnCopyFiles, btnMoveFiles,  btnDeleteFiles, btnExportFiles};
  const int w = width();
  // The widest caption with the button's frame and margins around it.
  const int widest = widestButton();
  int perRow = 1;
  // The first count whose share of the width fits the widest button wins, else one per row: at 600
  // wide with a widest of 90, 600 / 8 - 1 = 74 fails and 600 / 4 - 1 = 149 fits, giving two rows
  // of four.
  for (int n : {8, 4, 3, 2})
    if (w / n - 1 >= widest) {
      perRow = n;
      break;
    }
  const int buttonHeight = std::max(kDesignButtonHeight, fontMetrics().height() + 12);
  const int rows = (8 + perRow - 1) / perRow;
  // The design: each (width / 8) - 1 wide from 2 pixels in, the last to 3
  // pixels before the right edge; more rows keep that rule per row.
  const int each = w / perRow - 1;
  for (int i = 0; i < 8; ++i) {
    const int column = i % perRow;
    const int x = 2 + column * each;
    // The last column takes the pixels the integer division left over.
    const int right = column == perRow - 1 ? w - 3 : x + each;
    row[i]->setGeometry(x, 2 + (i / perRow) * buttonHeight, std::max(0, right - x), buttonHeight);
  }
  const int height = rows * buttonHeight + 4;
  // The height is set only when it differs, so a resize that keeps the row count changes nothing.
  if (minimumHeight() != height || maximumHeight() != height)
    setFixedHeight(height);
}

}  // namespace mrv
