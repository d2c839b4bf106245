/*
 * Pins a dialog to one size, the larger of the design size and its layout's size hint in each
 * dimension, through an event filter that the dialog owns; the size is taken again on each layout
 * request, font change and showing.
 */
#include "ui/FixedSize.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace mrv {

namespace {

class FixedSize : public QObject {
public:
  FixedSize(QWidget* dialog, QSize design) : QObject(dialog), dialog_(dialog), design_(design) {
    dialog->installEventFilter(this);
    apply();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange ||
                               event->type() == QEvent::Show))
      apply();
    return false;
  }

private:
  void apply() {
    const QLayout* layout = dialog_->layout();
    const QSize want = design_.expandedTo(layout ? layout->totalSizeHint() : dialog_->sizeHint());
    // Before the dialog has its contents there is nothing to keep.
    if (!want.isValid())
      return;
    // Only a changed size is set, so repeated events leave the dialog alone.
    if (dialog_->minimumSize() != want || dialog_->maximumSize() != want)
      dialog_->setFixedSize(want);
  }
  QWidget* dialog_;
  QSize design_;
};

}  // namespace

void keepFixedSize(QWidget* dialog, QSize design) { new FixedSize(dialog, design); }

}  // namespace mrv
