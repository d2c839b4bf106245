#pragma once
// The status line under the result grid: "Found:", "Time:", "Size:" and
// "Selected:", each a fifth of the line, and the gauge of a content search
// in the last fifth. The search fills the first two and the gauge, the
// selection the other two.
#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace mrv {

class SearchStatusLine : public QWidget {
  Q_OBJECT
public:
  explicit SearchStatusLine(QWidget* parent = nullptr);

  void showFound(const QString& text);
  void showTime(const QString& text);
  void showSize(const QString& text);
  void showSelected(const QString& text);
  // The four captions without numbers, as before any search.
  void showCaptions();

  // The gauge of a content search over `maximum` entries.
  void startGauge(int64_t maximum);
  void moveGauge(int64_t position);
  // At rest: empty, without its percentage.
  void stopGauge();
  // Empty at the start of a search.
  void clearGauge();

  void retranslate();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QLabel* tntpnlFoundSearch = nullptr;
  QLabel* tntpnlTimeSearch = nullptr;
  QLabel* tntpnlSizeSearch = nullptr;
  QLabel* tntpnlSelectedSearch = nullptr;
  QProgressBar* nxprgrsSearch = nullptr;
  int64_t gaugeScale_ = 1;
};

}  // namespace mrv
