#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mrv {

struct RunState;

// The stop notice: asks the user to stop the running search or index run
// before doing something that would collide with it. It stops nothing itself.
class TStopIndexForm : public QDialog {
  Q_OBJECT
public:
  explicit TStopIndexForm(const RunState& state, QWidget* parent = nullptr);

  // Sets the label from the runs in progress (the index text wins when both
  // run; with neither the label keeps its last text).
  void prepare();
  void retranslate();

  QLabel* lbl1 = nullptr;
  QPushButton* btn1 = nullptr;

private:
  const RunState& state_;
};

}  // namespace mrv
