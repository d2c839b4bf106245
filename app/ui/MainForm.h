#pragma once
// The main window, the program's shell: the tab control with the "Search"
// and "Index Menu" tabs, the links at the top right ("Setup", "Help",
// "About"), the information line at the foot of each tab, and the program's
// working state. Each tab builds and owns its widgets; the window places
// the tabs, connects what one needs from the other, and runs the program's
// life: start, language, settings file, tray and close.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "catalogue/Catalogue.h"
#include "catalogue/DatabaseChooser.h"
#include "core/AppPaths.h"
#include "core/RunState.h"

class QLabel;
class QTabWidget;
class QVBoxLayout;
class QTimer;
class QToolButton;

namespace mrv {

class AnalysisCommands;
class FolderMounts;
class IndexTab;
class InfoLine;
class BackgroundUnpack;
class ProgramLock;
class QtMainThread;
class SearchTab;
class StatusHints;
class TAboutForm;
class TBootForm;
class THelpForm;
class TSetupForm;
class TrayIcon;
struct AppSettings;

class TMainForm : public QWidget {
  Q_OBJECT
public:
  explicit TMainForm(AppPaths paths, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The program's working state, shared by the tabs.
  const AppPaths paths;
  RunState runState;
  Catalogue catalogue;      // NextGrid3's rows: the working copy of Databases.ini
  DatabaseChooser chooser;  // nxtgrdSelectDBSearch's rows
  std::unique_ptr<AppSettings> settings;
  // Held while the window lives, so `mrv` leaves this catalogue alone.
  std::unique_ptr<ProgramLock> desktopLock;
  // The hand-over queue of both workers, the index builder's and the
  // search's: waiting for either serves both.
  std::unique_ptr<QtMainThread> handOver;
  // The disks the first run offers to index (the roots of their folders):
  // this machine's unless given otherwise.
  std::function<QStringList()> fixedDrives;

  // Window creation: run state, folders, texts, the memory timer.
  void FormCreate();
  // Start-up continuation: catalogue, chooser, settings, language, window.
  void startUp();
  // Sets every caption from the interface texts (after a language change).
  void applyTexts();
  // Applies a language file (name with ".lng"); false when there is no
  // such file.
  bool ChangeLanguage(const Text& fileName);
  // Where language files are: the data folder's lang/, then the shipped one.
  std::vector<std::string> languageFolders() const;
  void readINI();
  void writeINI();
  void MaxMinNorWindows();
  // Close: stops the runs, writes the settings, removes the unpacked files.
  void closeDown();

  // The links.
  void HelpClick();
  void SetupClick();
  void AboutClick();
  // The font of the settings (family, size) on every window that follows it.
  void applyFonts();
  // The family of that font: the settings' when it is installed, else the
  // desktop's.
  QString fontFamilyInUse() const;
  // The first-run check of a shown window (welcome dialog, default database).
  void firstRunCheck();
  // Shows the window (restored from minimised) in front of the others.
  void bringToFront();
  // The tray's requests: the window into the tray (false without one), back
  // from it, a click on the icon, and "Exit", which closes for good.
  bool hideToTray();
  void showFromTray();
  // A click on the tray icon, and a second start of the program: the window
  // comes back from the tray (maximised once when it ended so), or to the front.
  void trayClicked();
  // A command line, the program's own or a second start's: a search asked
  // from the desktop runs on the Search tab (see WindowArguments.h).
  void takeArguments(const QStringList& arguments);
  void exitFromTray();
  // Shows the window at start-up, unless it starts hidden in the tray.
  void showAtStart();
  // A log-off or shutdown may close the window even when it would go to the
  // tray.
  void sessionEnding();
  // SIGTERM: the window closes as at a shutdown.
  void terminate();
  // The window's size changed: the links move to the top right, the preview
  // stays inside the Search tab.
  void TntPanel1Resize();
  // The smallest size: the design's, or larger for a larger font.
  void fitMinimumSize();

signals:
  // The window closed for good (not into the tray): the program ends. A
  // hidden window's close ends no event loop by itself, since no window
  // leaves the screen, so the program listens for this.
  void ended();

public:

  // The shell's own widgets.
  QWidget* TntPanel3 = nullptr;  // the "Setup", "Help", "About" links
  QToolButton* TntLabel1 = nullptr;
  QToolButton* TntLabel2 = nullptr;
  QToolButton* TntLabel3 = nullptr;
  QTabWidget* TntPageControl1 = nullptr;
  QWidget* tntTabSearch = nullptr;
  QWidget* tntTabIndex = nullptr;
  InfoLine* tntpnlPanelInfoSearch = nullptr;
  QLabel* tntpnlPanelInfo = nullptr;  // its text
  InfoLine* tntpnlPanelInfoIndex = nullptr;
  QLabel* tntpnlInfoIndex = nullptr;  // its text

  SearchTab* searchTab = nullptr;
  IndexTab* indexTab = nullptr;
  AnalysisCommands* analysis = nullptr;  // the catalogue rows' views of an index
  FolderMounts* folderMounts = nullptr;  // the catalogues opened as folders
  TBootForm* BootForm = nullptr;
  THelpForm* HelpForm = nullptr;    // made when "Help" is first pressed
  TSetupForm* SetupForm = nullptr;  // made when "Setup" is first pressed
  TAboutForm* AboutForm = nullptr;  // made when "About" is first pressed
  StatusHints* statusHints = nullptr;
  TrayIcon* tray = nullptr;
  QTimer* tmrTrim = nullptr;
  // Set by a language chosen in the setup dialog; the change then shows
  // its hint in the information lines.
  bool LanguageChangedInSetup = false;
  bool HiddenInTray = false;  // set when the window hides in the tray
  // Whether the window was maximised when it was last on the screen: a
  // window hidden in the tray comes back so, also after a restart.
  bool RestoreMaximized = false;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

private:
  void buildLinks();
  QVBoxLayout* pageLayout(QWidget* tab, const char* margins, QWidget*& inside);
  void buildSearchPage();
  void buildIndexPage();
  void buildDialogs();
  void buildSetupForm();
  void buildTray();
  // A change of the window's state: minimised, it goes to the tray.
  void trayStateChanged(QEvent* event);
  // What each tab needs from the other and from the information lines.
  void connectTabs();

  void restoreMaximisedOnce();
  // Start: unpacks every database's index files on a thread of its own.
  void unpackInBackground();

  std::unique_ptr<BackgroundUnpack> unpack_;
  bool closedDown_ = false;
};

}  // namespace mrv
