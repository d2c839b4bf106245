#include "ui/QuietTabLayout.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace mrv {

namespace {

class QuietTabLayout : public QObject {
public:
  explicit QuietTabLayout(QTabWidget* tabs) : QObject(tabs), tabs_(tabs) { tabs->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != tabs_ || event->type() != QEvent::LayoutRequest || !tabs_->isVisible())
      return false;
    // The tab widget places its bar and pages by the bar's size and its own
    // rectangle (a resize lays them out by itself); its parent needs to hear
    // only of a change in the sizes it asks for.
    const Sizes now{tabs_->tabBar()->sizeHint(), tabs_->minimumSizeHint(), tabs_->sizeHint()};
    if (laidOut_ && now == last_)
      return true;
    last_ = now;
    laidOut_ = true;
    return false;
  }

private:
  struct Sizes {
    QSize bar, minimum, hint;
    bool operator==(const Sizes&) const = default;
  };
  QTabWidget* tabs_;
  Sizes last_;
  bool laidOut_ = false;
};

}  // namespace

void relayoutTabsOnlyOnChange(QTabWidget* tabs) { new QuietTabLayout(tabs); }

}  // namespace mrv
