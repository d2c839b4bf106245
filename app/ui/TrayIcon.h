#pragma once
// The tray: the main window can hide into the desktop's notification area
// and come back from there. Minimising sends it there; with "Minimize to
// Tray Icon on Exit" on, so does closing (TMainForm::closeEvent). The icon's
// menu shows, hides or ends the program; a click brings the window back.
//
// A desktop without a notification area gets no tray: the window then
// minimises and closes as any other, so it can never vanish for good.
#include <QObject>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace mrv {

class TMainForm;

class TrayIcon : public QObject {
  Q_OBJECT
public:
  explicit TrayIcon(TMainForm& form);

  // Whether this desktop shows tray icons (tests set the answer).
  static bool available();
  static std::optional<bool> availableForTest;

  // Hides the main window into the tray (false without a tray).
  bool hideWindow();
  // "Show MRV": the window back, icons fetched again.
  void showWindow();
  // A click on the icon.
  void clicked();
  // "Exit": ends the program through the window's close.
  void exitProgram();
  void retranslate();

  QSystemTrayIcon* CoolTrayIcon = nullptr;
  QMenu* TntPopupMenu2 = nullptr;
  QAction* tntmntmPopupMenuMinimize = nullptr;  // "Show MRV"
  QAction* HideMorvane1 = nullptr;
  QAction* Exit1 = nullptr;

private:
  TMainForm& form_;
};

}  // namespace mrv
