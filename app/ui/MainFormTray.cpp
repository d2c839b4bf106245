// The main window and the tray: minimising sends the window there; with
// "Minimize to Tray Icon on Exit" on, so does closing (closeEvent).
#include <QEvent>
#include <QTimer>

#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"

namespace mrv {

void TMainForm::buildTray() {
  tray = new TrayIcon(*this);
  connect(tray, &TrayIcon::showRequested, this, &TMainForm::showFromTray);
  connect(tray, &TrayIcon::hideRequested, this, &TMainForm::hideToTray);
  connect(tray, &TrayIcon::exitRequested, this, &TMainForm::exitFromTray);
  connect(tray, &TrayIcon::clicked, this, &TMainForm::trayClicked);
}

bool TMainForm::hideToTray() {
  if (!tray->showIcon())
    return false;
  if (!isMinimized())
    RestoreMaximized = isMaximized();
  hide();
  HiddenInTray = true;
  return true;
}

void TMainForm::showFromTray() {
  restoreMaximisedOnce();
  bringToFront();  // clears HiddenInTray
  // Icons of files may have changed while the window was away.
  searchTab->refreshIcons();
}

void TMainForm::restoreMaximisedOnce() {
  // Once, after a start in the tray of a window that ended maximised, by
  // whichever way it comes back (a click on the icon, its menu's "Show").
  AppSettings& st = *settings;
  if (st.RestoreState == u"wsMaximized") {
    setWindowState(windowState() | Qt::WindowMaximized);
    st.RestoreState.clear();
  }
}

void TMainForm::trayClicked() {
  if (HiddenInTray) {
    showFromTray();
    return;
  }
  restoreMaximisedOnce();
  bringToFront();
}

void TMainForm::exitFromTray() {
  runState.HideOnClose = false;
  close();
}

void TMainForm::showAtStart() {
  // Started in the tray (MaxMinNorWindows found the tray): only the icon.
  if (HiddenInTray)
    return;
  show();
}

void TMainForm::trayStateChanged(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && !isMinimized())
    RestoreMaximized = isMaximized();
  // Minimising sends the window to the tray, where there is one.
  if (tray && event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
    QTimer::singleShot(0, tray, [this] {
      if (isMinimized())
        hideToTray();
    });
}

}  // namespace mrv
