#include "ui/FontSizedIndicators.h"

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>
#include <algorithm>

namespace mrv {

namespace {

class FontSizedIndicatorStyle : public QProxyStyle {
public:
  FontSizedIndicatorStyle() { setObjectName(QStringLiteral("fontSizedIndicators")); }

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        // As high as a capital letter and a little more: the style's own
        // size at the design font, larger with a larger one.
        return widget ? std::max(base, widget->fontMetrics().height() * 3 / 4 + 2) : base;
      default:
        return base;
    }
  }
};

}  // namespace

void useFontSizedIndicators() {
  if (QApplication::style()->objectName() == QLatin1String("fontSizedIndicators"))
    return;
  QApplication::setStyle(new FontSizedIndicatorStyle);
}

}  // namespace mrv
