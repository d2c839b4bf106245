#pragma once

#include <QWidget>

class QTimer;

namespace mrv {

// A small animated sign that a run is working: a ring of dots whose bright
// dot moves while the indicator is started; at rest it is drawn grey.
class BusyIndicator : public QWidget {
  Q_OBJECT
public:
  explicit BusyIndicator(QWidget* parent = nullptr);

  void start();
  void stop();
  bool isRunning() const { return running_; }

  QSize sizeHint() const override { return {45, 18}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QTimer* timer_ = nullptr;
  int step_ = 0;
  bool running_ = false;
};

}  // namespace mrv
