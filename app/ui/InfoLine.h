#pragma once
// An information line at the foot of a tab: the hint text (status hints,
// notes of the runs) and two busy indicators, one for a search and one for
// an index run, so either tab shows what runs. A double-click on the text
// gives the tab's grid its readable column widths (the owner decides what
// that is).
#include <QWidget>

class QLabel;

namespace mrv {

class BusyIndicator;

class InfoLine : public QWidget {
  Q_OBJECT
public:
  // The object names of the line's parts, which differ between the tabs.
  struct Names {
    const char* line;
    const char* text;
    const char* searchPanel;
    const char* indexPanel;
    const char* searchBusy;
    const char* indexBusy;
  };
  InfoLine(const Names& names, QWidget* parent = nullptr);

  QLabel* text() const { return text_; }
  void setSearchBusy(bool busy);
  void setIndexBusy(bool busy);

signals:
  void doubleClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLabel* text_ = nullptr;
  BusyIndicator* searchBusy_ = nullptr;
  BusyIndicator* indexBusy_ = nullptr;
};

}  // namespace mrv
