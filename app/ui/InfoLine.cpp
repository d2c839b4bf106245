/*
 * Builds a tab's foot line: a sunken text panel that cuts off what does not fit, and two busy
 * indicators of fixed width, one for searches and one for index runs. The line's height follows
 * its font. The line watches its own text panel through an event filter and turns a double-click
 * on it into the doubleClicked signal. The busy setters only start or stop the matching indicator.
 */
#include "ui/InfoLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include "ui/BusyIndicator.h"
#include "ui/GridParts.h"
#include "ui/Named.h"

namespace mrv {

namespace {
constexpr int kHeight = 20;
constexpr int kBusyWidth = 45;

// The line's text: what does not fit ends in "...", and the whole text
// shows as a tool tip.
class LineText : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect();
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown(room.width()),
                          foregroundRole());
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      const QString text = this->text();
      // The tool tip shows the full text only when the painted text was cut short; otherwise any
      // open tip is hidden, and the event counts as handled either way.
      if (shown(contentsRect().width()) != text)
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
      else
        QToolTip::hideText();
      return true;
    }
    return QLabel::event(event);
  }

private:
  QString shown(int width) const { return fontMetrics().elidedText(text(), Qt::ElideRight, width); }
};
}  // namespace

InfoLine::InfoLine(const Names& names, QWidget* parent) : QWidget(parent) {
  setObjectName(QLatin1String(names.line));
  heightFollowsFont(this, kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  text_ = named(new LineText(this), names.text);
  text_->setFrameShape(QFrame::StyledPanel);
  text_->setFrameShadow(QFrame::Sunken);
  // A long hint must not widen the window: it shows what fits.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text_->installEventFilter(this);
  row->addWidget(text_);
  // Each indicator sits in a panel 45 pixels wide, so starting or stopping it does not change the
  // room left for the text.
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
  // The event is passed on, so the label still gets its double-click.
  return QWidget::eventFilter(watched, event);
}

}  // namespace mrv
