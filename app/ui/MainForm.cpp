#include "ui/MainForm.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace mrv {

namespace {
// The design size is also the smallest size at which every panel still fits.
constexpr int kDesignWidth = 734;
constexpr int kDesignHeight = 537;
}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral(" Morvane"));
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 10, 5, 5);
  TntPageControl1 = new QTabWidget(this);
  TntPageControl1->setObjectName(QStringLiteral("TntPageControl1"));
  tntTabSearch = new QWidget;
  tntTabSearch->setObjectName(QStringLiteral("tntTabSearch"));
  tntTabIndex = new QWidget;
  tntTabIndex->setObjectName(QStringLiteral("tntTabIndex"));
  TntPageControl1->addTab(tntTabSearch, QStringLiteral("Search"));
  TntPageControl1->addTab(tntTabIndex, QStringLiteral("Index Menu"));
  layout->addWidget(TntPageControl1);
}

TMainForm::~TMainForm() = default;

}  // namespace mrv
