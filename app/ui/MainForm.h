#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace mrv {

class BusyIndicator;
class CollapsibleSplitter;

// The main window: the "Search" and "Index Menu" tabs and everything on them
// except the dialogs. Every widget is a member named after its component and
// carries that name as objectName, so tests and the settings find it.
class TMainForm : public QWidget {
  Q_OBJECT
public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Layout values kept in the settings file.
  bool PreviewAtSide = true;
  int PreviewSize = 1;

  // Moves the preview between the right edge and the bottom of the results.
  void changeLayout();
  // Keeps the preview inside the right part after a resize or a splitter move.
  void fitPreview();
  // Places the link panel at the top right of the content.
  void TntPanel1Resize();

  // Top.
  QWidget* TntPanel3 = nullptr;  // the "Setup", "Help", "About" links
  QToolButton* lnkSetup = nullptr;
  QToolButton* lnkHelp = nullptr;
  QToolButton* lnkAbout = nullptr;
  QTabWidget* TntPageControl1 = nullptr;
  QWidget* tntTabSearch = nullptr;
  QWidget* tntTabIndex = nullptr;

  // Search tab.
  CollapsibleSplitter* jvntscpspltrSpliterNextGrid = nullptr;
  QWidget* tntpnlPanelSearch = nullptr;
  QWidget* tntpnlSearch = nullptr;  // the search criteria panel sits here
  QWidget* tntpnlSelectDB = nullptr;
  QLabel* tntpnl24 = nullptr;  // "Select Database to Search"
  QTableView* nxtgrdSelectDBSearch = nullptr;
  QWidget* tntpnlPanelRigth = nullptr;
  CollapsibleSplitter* jvntscpspltrSpliterPreview = nullptr;
  QWidget* tntpnlResults = nullptr;
  QWidget* tntpnlResultGrid = nullptr;  // the result grid sits here
  QWidget* tntpnlPanelStatus = nullptr;
  QLabel* tntpnlFoundSearch = nullptr;
  QLabel* tntpnlTimeSearch = nullptr;
  QLabel* tntpnlSizeSearch = nullptr;
  QLabel* tntpnlSelectedSearch = nullptr;
  QProgressBar* nxprgrsSearch = nullptr;
  QWidget* tntpnlButtons = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  QPushButton* btnOpenFolder = nullptr;
  QPushButton* btnClipboard = nullptr;
  QPushButton* btnCopyFiles = nullptr;
  QPushButton* btnMoveFiles = nullptr;
  QPushButton* btnDeleteFiles = nullptr;
  QPushButton* btnExportFiles = nullptr;
  QWidget* tntpnlPanelPreview = nullptr;
  QLabel* tntpnl3 = nullptr;  // "Preview" title of the preview panel
  QWidget* tntpnlPanelInfoSearch = nullptr;
  QLabel* tntpnlPanelInfo = nullptr;
  QWidget* tntpnlBusySearch = nullptr;
  QWidget* tntpnlBusyIndex = nullptr;
  BusyIndicator* nxbsyBusySearch1 = nullptr;
  BusyIndicator* nxbsyBusyIndex1 = nullptr;

  // Index tab.
  QWidget* tntpnlButtonIndex = nullptr;
  QToolButton* btnAdd = nullptr;
  QToolButton* btnEdit = nullptr;
  QToolButton* btnDelete = nullptr;
  QToolButton* btnImport = nullptr;
  QToolButton* btnExport = nullptr;
  QToolButton* btnIndex = nullptr;
  QTableView* NextGrid3 = nullptr;
  QWidget* tntpnlStatusIndex = nullptr;
  QLabel* tntpnlDatabaseIndex = nullptr;
  QLabel* tntpnlFoundIndex = nullptr;
  QLabel* tntpnlTimeIndex = nullptr;
  QLabel* tntpnlSizeIndex = nullptr;
  QWidget* tntpnlPanelInfoIndex = nullptr;
  QLabel* tntpnlInfoIndex = nullptr;
  QWidget* tntpnlBusySearch2 = nullptr;
  QWidget* tntpnlBusyIndex2 = nullptr;
  BusyIndicator* nxbsyBusySearch2 = nullptr;
  BusyIndicator* nxbsyBusyIndex2 = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildSearchTab();
  void buildIndexTab();
  QWidget* buildInfoLine(QWidget* parent, const QString& name, QLabel*& info, QWidget*& busySearchPanel,
                         QWidget*& busyIndexPanel, BusyIndicator*& busySearch, BusyIndicator*& busyIndex);
  void layoutStatusLine();
  void layoutButtonRow();
  void recordPreviewSize();
};

}  // namespace mrv
