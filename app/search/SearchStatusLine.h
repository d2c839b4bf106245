#pragma once
// The status line under the result grid: "Found:", "Time:", "Size:" and
// "Selected:", each a fifth of the line, and the gauge of a content search
// in the last fifth. The search fills the first two and the gauge, the
// selection the other two.
//
// Each panel shows its word, a blank and its value; the words follow the
// language, the values stay. No text is ever cut: when a fifth is too narrow
// for a panel's text (a narrow window, a large font), the panels take the
// widths their texts need, and when the line is too narrow even for that,
// they stand two to a row (or one) with the gauge in a thin row below.
#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace mrv {

class SearchStatusLine : public QWidget {
  Q_OBJECT
public:
  explicit SearchStatusLine(QWidget* parent = nullptr);

  // The values after the words; an empty value shows the word alone.
  void showFound(const QString& value);
  void showTime(const QString& value);
  void showSize(const QString& value);
  void showSelected(const QString& value);
  // The four words without values, as before any search.
  void showCaptions();

  // The gauge of a content search over `maximum` entries.
  void startGauge(int64_t maximum);
  void moveGauge(int64_t position);
  // At rest: empty, without its percentage.
  void stopGauge();
  // Empty at the start of a search.
  void clearGauge();

  void retranslate();

  // As narrow as the line may be: two panels to a row, of the words and a
  // short count.
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  enum Panel { Found, Time, Size, Selected, PanelCount };
  void show(Panel panel, const QString& value);
  // Places the panels and the gauge for the width and the texts now.
  void relayout();
  // The width a panel needs for its text.
  int need(Panel panel) const;

  QLabel* panels_[PanelCount] = {};
  QString values_[PanelCount];
  QWidget* tntpnlPanelGauge = nullptr;
  QProgressBar* GaugeContent = nullptr;
  int64_t gaugeScale_ = 1;
};

}  // namespace mrv
