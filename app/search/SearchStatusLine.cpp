#include "search/SearchStatusLine.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "ui/GridParts.h"
#include "ui/Named.h"
#include "ui/UiText.h"

namespace mrv {

SearchStatusLine::SearchStatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tntpnlPanelStatus"));
  setFixedHeight(24);
  tntpnlFoundSearch = statusPanel(this, "tntpnlFoundSearch");
  tntpnlTimeSearch = statusPanel(this, "tntpnlTimeSearch");
  tntpnlSizeSearch = statusPanel(this, "tntpnlSizeSearch");
  tntpnlSelectedSearch = statusPanel(this, "tntpnlSelectedSearch");
  nxprgrsSearch = named(new QProgressBar(this), "nxprgrsSearch");
  nxprgrsSearch->setTextVisible(false);
  nxprgrsSearch->setValue(0);
  retranslate();
}

void SearchStatusLine::showFound(const QString& text) { tntpnlFoundSearch->setText(text); }

void SearchStatusLine::showTime(const QString& text) { tntpnlTimeSearch->setText(text); }

void SearchStatusLine::showSize(const QString& text) { tntpnlSizeSearch->setText(text); }

void SearchStatusLine::showSelected(const QString& text) { tntpnlSelectedSearch->setText(text); }

void SearchStatusLine::showCaptions() {
  tntpnlFoundSearch->setText(qText(texts::SearchFoundWord));
  tntpnlTimeSearch->setText(qText(texts::SearchTimeWord));
  tntpnlSizeSearch->setText(qText(texts::SearchSizeWord));
  tntpnlSelectedSearch->setText(qText(texts::SearchSelectedWord));
}

void SearchStatusLine::retranslate() {
  showCaptions();
  nxprgrsSearch->setToolTip(qText("06000180"_text));
}

void SearchStatusLine::startGauge(int64_t maximum) {
  // The bar counts in int: a list longer than that moves it in steps.
  gaugeScale_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
  // A bar from 0 to 0 would turn into a busy animation that outlives the
  // search; an empty list shows an empty bar instead.
  nxprgrsSearch->setRange(0, static_cast<int>(std::max<int64_t>(1, maximum / gaugeScale_)));
  nxprgrsSearch->setValue(0);
  nxprgrsSearch->setTextVisible(true);
}

void SearchStatusLine::moveGauge(int64_t position) { nxprgrsSearch->setValue(static_cast<int>(position / gaugeScale_)); }

void SearchStatusLine::stopGauge() {
  nxprgrsSearch->setValue(0);
  nxprgrsSearch->setTextVisible(false);
}

void SearchStatusLine::clearGauge() { nxprgrsSearch->setValue(0); }

void SearchStatusLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  const int fifth = w / 5;
  int x = 0;
  for (QLabel* panel : {tntpnlFoundSearch, tntpnlTimeSearch, tntpnlSizeSearch, tntpnlSelectedSearch}) {
    panel->setGeometry(x, 0, fifth, h);
    x += fifth;
  }
  nxprgrsSearch->setGeometry(x, 2, w - x, h - 4);
}

}  // namespace mrv
