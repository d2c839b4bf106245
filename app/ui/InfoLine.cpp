#include "ui/InfoLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/BusyIndicator.h"
#include "ui/GridParts.h"
#include "ui/Named.h"

namespace mrv {

namespace {
constexpr int kHeight = 20;
constexpr int kBusyWidth = 45;
}  // namespace

InfoLine::InfoLine(const Names& names, QWidget* parent) : QWidget(parent) {
  setObjectName(QLatin1String(names.line));
  heightFollowsFont(this, kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  text_ = named(new QLabel(this), names.text);
  text_->setFrameShape(QFrame::StyledPanel);
  text_->setFrameShadow(QFrame::Sunken);
  // A long hint must not widen the window: it shows what fits.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text_->installEventFilter(this);
  row->addWidget(text_);
  const auto busyPanel = [this, row](const char* panelName, const char* busyName) {
    auto* panel = named(new QWidget(this), panelName);
    panel->setFixedWidth(kBusyWidth);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* busy = named(new BusyIndicator(panel), busyName);
    l->addWidget(busy);
    row->addWidget(panel);
    return busy;
  };
  searchBusy_ = busyPanel(names.searchPanel, names.searchBusy);
  indexBusy_ = busyPanel(names.indexPanel, names.indexBusy);
}

void InfoLine::setSearchBusy(bool busy) { busy ? searchBusy_->start() : searchBusy_->stop(); }

void InfoLine::setIndexBusy(bool busy) { busy ? indexBusy_->start() : indexBusy_->stop(); }

bool InfoLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::MouseButtonDblClick)
    emit doubleClicked();
  return QWidget::eventFilter(watched, event);
}

}  // namespace mrv
