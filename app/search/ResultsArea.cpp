#include "search/ResultsArea.h"

#include <QVBoxLayout>

#include "results/PreviewPanel.h"
#include "settings/AppSettings.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Named.h"

namespace mrv {

namespace {
// Length of the button on the bar, in pixels.
constexpr int kPreviewButton = 250;
// The preview opens to this width the first time its button is used, or to
// a quarter of the results' room where that is more: at 173 pixels a larger
// window's preview cuts its text and pictures for no reason.
constexpr int kPreviewOpenSize = 173;
constexpr int kPreviewOpenShare = 4;
// Narrower than this the preview shows nothing.
constexpr int kSmallestPreview = 18;
}  // namespace

ResultsArea::ResultsArea(QWidget* results, PreviewPanel* preview, QWidget* parent)
    : QWidget(parent), tntpnlResults(results), tntpnlPanelPreview(preview) {
  setObjectName(QStringLiteral("tntpnlPanelRigth"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  jvntscpspltrSpliterPreview = named(new CollapsibleSplitter(Qt::Horizontal, 1, this), "jvntscpspltrSpliterPreview");
  jvntscpspltrSpliterPreview->setButtonLength(kPreviewButton);
  jvntscpspltrSpliterPreview->setRestoreSize(kPreviewOpenSize);
  column->addWidget(jvntscpspltrSpliterPreview);
  jvntscpspltrSpliterPreview->addWidget(tntpnlResults);
  jvntscpspltrSpliterPreview->addWidget(tntpnlPanelPreview);
  // The results keep the room their status line and buttons need.
  jvntscpspltrSpliterPreview->setCollapsible(0, false);
  jvntscpspltrSpliterPreview->setStretchFactor(0, 1);
  jvntscpspltrSpliterPreview->setStretchFactor(1, 0);
  // At the very first start the preview is collapsed.
  jvntscpspltrSpliterPreview->setCollapsed(true);
  connect(jvntscpspltrSpliterPreview, &CollapsibleSplitter::aboutToResize, this, [this] {
    auto* s = jvntscpspltrSpliterPreview;
    if (s->isCollapsed() && !previewSized_ && isVisible())
      s->setRestoreSize(qMax(kPreviewOpenSize, room() / kPreviewOpenShare));
    recordPreviewSize();
  });
  connect(jvntscpspltrSpliterPreview, &CollapsibleSplitter::collapsedChanged, this, [this](bool collapsed) {
    recordPreviewSize();
    fitPreview();
    recordPreviewShare();
    if (!collapsed) {
      previewSized_ = true;
      emit previewOpened();
    }
  });
  connect(jvntscpspltrSpliterPreview, &QSplitter::splitterMoved, this, [this] {
    recordPreviewSize();
    fitPreview();
    recordPreviewShare();
  });
}

int ResultsArea::room() const { return PreviewAtSide ? width() : height(); }

void ResultsArea::recordPreviewShare() {
  // Only a laid-out part has a size to take a share of.
  const int size = jvntscpspltrSpliterPreview->collapsingSize();
  if (isVisible() && !jvntscpspltrSpliterPreview->isCollapsed() && size > 1 && room() > size)
    previewShare_ = static_cast<double>(size) / room();
}

void ResultsArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The preview keeps its share of the part as the window grows or shrinks.
  if (!isVisible())
    return;
  auto* s = jvntscpspltrSpliterPreview;
  if (previewShare_ <= 0)
    recordPreviewShare();  // opened before the window was shown
  if (!s->isCollapsed() && previewShare_ > 0)
    s->setCollapsingSize(static_cast<int>(previewShare_ * room() + 0.5));
  fitPreview();
}

bool ResultsArea::previewOpen() const {
  // Its size along the splitter: the width at the side, the height below.
  const int size = PreviewAtSide ? tntpnlPanelPreview->width() : tntpnlPanelPreview->height();
  return !jvntscpspltrSpliterPreview->isCollapsed() && size > kSmallestPreview;
}

void ResultsArea::recordPreviewSize() {
  // A shut preview keeps the size its button opens it to, which the next
  // start opens it to as well.
  auto* s = jvntscpspltrSpliterPreview;
  PreviewSize = s->isCollapsed() ? qMax(1, s->restoreSize()) : s->collapsingSize();
}

void ResultsArea::fitPreview() {
  // Before the part is shown its size is not yet the window's.
  if (!isVisible())
    return;
  auto* s = jvntscpspltrSpliterPreview;
  const int preview = s->collapsingSize();
  if (PreviewAtSide) {
    const int room = width();
    if (room < preview + 15)
      s->setCollapsingSize(qMax(0, room - 15));
  } else {
    const int room = height();
    if (room < preview + 14)
      s->setCollapsingSize(qMax(0, room - 14));
  }
}

void ResultsArea::changeLayout() {
  auto* s = jvntscpspltrSpliterPreview;
  PreviewAtSide = !PreviewAtSide;
  const bool collapsed = s->isCollapsed();
  s->setOrientation(PreviewAtSide ? Qt::Horizontal : Qt::Vertical);
  tntpnlPanelPreview->setAtSide(PreviewAtSide);
  // The preview keeps its size across the switch where the new direction has
  // room for it; a collapsed preview stays collapsed.
  if (!collapsed)
    s->setCollapsingSize(PreviewSize);
  fitPreview();
  recordPreviewShare();
}

void ResultsArea::readSettings(const AppSettings& st) {
  if (st.PreviewSizeReadAtSide) {
    if (!*st.PreviewSizeReadAtSide && PreviewAtSide)
      changeLayout();
    PreviewSize = st.PreviewSize;
    // The preview starts collapsed; its button opens it to the saved size.
    if (PreviewSize > 1) {
      jvntscpspltrSpliterPreview->setRestoreSize(PreviewSize);
      previewSized_ = true;
    }
  }
  if (!st.PreviewAtSide && PreviewAtSide)
    changeLayout();
}

void ResultsArea::writeSettings(AppSettings& st) const {
  st.PreviewSplitterCollapsed = jvntscpspltrSpliterPreview->isCollapsed();
  st.PreviewAtSide = PreviewAtSide;
  st.PreviewSize = PreviewSize;
}

}  // namespace mrv
