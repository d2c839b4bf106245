#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseChooser.h"
#include "core/AppPaths.h"
#include "core/RunState.h"

class QDialog;
class QFrame;
class QMenu;
class QTimer;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace mrv {

struct AppSettings;
class ProgramLock;
class BusyIndicator;
class CollapsibleSplitter;
class IndexTab;
class InfoLine;
class QtMainThread;
class TBootForm;
class THelpForm;
class StatusHints;
class TrayIcon;
class TSetupForm;
class SearchTab;

// The main window: the "Search" and "Index Menu" tabs and everything on them
// except the dialogs. Every widget is a member named after its component and
// carries that name as objectName, so tests and the settings find it.
class TMainForm : public QWidget {
  Q_OBJECT
public:
  explicit TMainForm(AppPaths paths, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The program's working state.
  const AppPaths paths;
  RunState runState;
  Catalogue catalogue;        // NextGrid3's rows: the working copy of Databases.ini
  DatabaseChooser chooser;    // nxtgrdSelectDBSearch's rows
  std::unique_ptr<AppSettings> settings;
  // Held while the window lives, so `mrv` leaves this catalogue alone.
  std::unique_ptr<ProgramLock> desktopLock;
  // The hand-over queue of both workers, the index builder's and the
  // search's: waiting for either serves both.
  std::unique_ptr<QtMainThread> handOver;

  // Window creation: run state, folders, texts, timers.
  void FormCreate();
  // Start-up continuation: catalogue, chooser, settings, language, window.
  void startUp();
  // Sets every caption from the interface texts (after a language change).
  void applyTexts();
  // Applies a language file (name with ".lng") and records it as the
  // settings' language; false when there is no such file.
  bool ChangeLanguage(const Text& fileName);
  void readINI();
  void writeINI();
  void MaxMinNorWindows();
  // Close: stops the runs, writes the settings, removes the unpacked files.
  void closeDown();

  void HelpClick();
  void SetupClick();
  // The font of the settings (family, size) on every window that follows it.
  void applyFonts();
  // The first-run check of a shown window (welcome dialog, default database).
  void firstRunCheck();
  // Brings the window to the front as a tray click does.
  void bringToFront();
  // The tray's requests: the window into the tray (false without one), back
  // from it, a click on the icon, and "Exit", which closes for good.
  bool hideToTray();
  void showFromTray();
  void trayClicked();
  void exitFromTray();
  // A log-off or shutdown may close the window even when it would go to the
  // tray.
  void sessionEnding();
  // SIGTERM: the window closes as at a shutdown.
  void terminate();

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
  QToolButton* TntLabel1 = nullptr;
  QToolButton* TntLabel2 = nullptr;
  QToolButton* TntLabel3 = nullptr;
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
  InfoLine* tntpnlPanelInfoSearch = nullptr;
  QLabel* tntpnlPanelInfo = nullptr;

  // Index tab.
  InfoLine* tntpnlPanelInfoIndex = nullptr;
  QLabel* tntpnlInfoIndex = nullptr;
  IndexTab* indexTab = nullptr;  // the catalogue, its dialogs and the index runs

  TBootForm* BootForm = nullptr;
  THelpForm* HelpForm = nullptr;  // made when "Help" is first pressed
  StatusHints* statusHints = nullptr;
  TrayIcon* tray = nullptr;
  TSetupForm* SetupForm = nullptr;  // made when "Setup" is first pressed
  // Set by a language chosen in the setup dialog; the change then shows
  // its hint in the information lines.
  bool LanguageChangedInSetup = false;

  bool HiddenInTray = false;  // the tray sets it when the window hides there
  QTimer* tmrTrim = nullptr;
  SearchTab* searchTab = nullptr;  // the search panel, result list and search runs

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildSearchTab();
  void buildIndexTab();
  void layoutStatusLine();
  void layoutButtonRow();
  void recordPreviewSize();
  void buildDialogs();
  void buildSetupForm();
  void buildTray();
  bool closedDown_ = false;
};

}  // namespace mrv
