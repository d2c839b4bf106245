#pragma once

#include <QWidget>

class QTabWidget;

namespace mrv {

// The main window: the "Search" and "Index Menu" tabs and everything on them
// except the dialogs.
class TMainForm : public QWidget {
  Q_OBJECT
public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  QTabWidget* TntPageControl1 = nullptr;
  QWidget* tntTabSearch = nullptr;
  QWidget* tntTabIndex = nullptr;
};

}  // namespace mrv
