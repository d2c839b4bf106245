#pragma once
// The tray icon: the main window can hide into the desktop's notification
// area and come back from there. The icon's menu ("Show Morvane", "Hide Morvane",
// "Exit") and a click on the icon are requests; what they do to the window
// is the window's (TMainForm).
//
// A desktop without a notification area gets no tray: the window then
// minimises and closes as any other, so it can never vanish for good.
#include <QObject>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace mrv {

class TrayIcon : public QObject {
  Q_OBJECT
public:
  // The icon is the window's; the menu belongs to the window.
  explicit TrayIcon(QWidget& window);

  // Whether this desktop shows tray icons: asked of the desktop unless set.
  bool available() const;
  void setAvailable(bool available) { available_ = available; }

  // Puts the icon into the tray, where it stays for the rest of the run;
  // false on a desktop without a tray.
  bool showIcon();
  void retranslate();
  // A message from the tray icon, where it is shown (a disk plugged in).
  void notify(const QString& text);

signals:
  void showRequested();
  void hideRequested();
  void exitRequested();
  // A click or double-click on the icon.
  void clicked();

private:
  QSystemTrayIcon* CoolTrayIcon = nullptr;
  QMenu* TntPopupMenu2 = nullptr;
  QAction* tntmntmPopupMenuMinimize = nullptr;  // "Show Morvane"
  QAction* HideMorvane1 = nullptr;
  QAction* Exit1 = nullptr;
  std::optional<bool> available_;
};

}  // namespace mrv
