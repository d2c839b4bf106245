#pragma once
// Dialogs of a fixed size that still follow their font: the size of the
// design, or what the contents need, whichever is larger, taken again after
// every change of font or contents. The user cannot resize them (window
// managers see the same smallest and largest size).
#include <QSize>

class QWidget;

namespace mrv {

void keepFixedSize(QWidget* dialog, QSize design = {});

}  // namespace mrv
