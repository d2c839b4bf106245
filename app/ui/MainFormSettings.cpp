// MRV.INI applied to the main window at start, and written from its live
// state at close (each tab reads and writes its own part); the window state;
// the fonts; the language.
#include <QLabel>

#include "catalogue/IndexTab.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "settings/LanguageFile.h"
#include "settings/SettingsFile.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

std::string settingsPath(const AppPaths& paths) { return paths.ini + "MRV.INI"; }

}  // namespace

void TMainForm::readINI() {
  const Status s = readSettingsFile(settingsPath(paths), paths.lang, *settings);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
  applyFonts();
  indexTab->readSettings(*settings);
  searchTab->readSettings(*settings);
}

void TMainForm::writeINI() {
  AppSettings& st = *settings;
  const WindowState state = HiddenInTray  ? WindowState::Minimized
                            : isMaximized() ? WindowState::Maximized
                            : isMinimized() ? WindowState::Minimized
                                            : WindowState::Normal;
  setExitWindowState(st, state, HiddenInTray);
  st.Bounds = WindowBounds{.width = width(), .height = height(), .top = y(), .left = x()};
  indexTab->writeSettings(st);
  searchTab->writeSettings(st);
  const Status s = writeSettingsFile(settingsPath(paths), st);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
}

void TMainForm::applyFonts() {
  // Fonts of the main window and its dialogs (not the welcome dialog).
  const AppSettings& st = *settings;
  if (st.FontName.empty() && st.FontSize.empty())
    return;
  QFont f = font();
  if (!st.FontName.empty())
    f.setFamily(qs(st.FontName));
  int32_t points = 0;
  if (parseInt32(st.FontSize, points) && points > 0)
    f.setPointSize(points);
  setFont(f);
  indexTab->setDialogFont(f);
}

void TMainForm::MaxMinNorWindows() {
  const AppSettings& st = *settings;
  const bool normalOrMin = st.ExitState == u"wsNormal" || st.ExitState == u"wsMinimized";
  if (normalOrMin && st.RestoreState != u"wsMaximized")
    setGeometry(st.Bounds.left, st.Bounds.top, qMax(st.Bounds.width, minimumWidth()),
                qMax(st.Bounds.height, minimumHeight()));
  if (normalOrMin && st.RestoreState == u"wsMaximized")
    setGeometry(284, 150, minimumWidth(), minimumHeight());
  if (st.ExitState == u"wsMaximized")
    setWindowState(windowState() | Qt::WindowMaximized);
  if (st.ExitState == u"wsMinimized") {
    setWindowState(windowState() | Qt::WindowMinimized);
    HiddenInTray = true;
  }
}

bool TMainForm::ChangeLanguage(const Text& fileName) {
  LanguageChange change;
  const Status s = changeLanguage(paths.lang, fileName, interfaceTexts(), change);
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return false;
  }
  const bool fromSetup = LanguageChangedInSetup;
  LanguageChangedInSetup = false;
  if (!change.found)
    return false;
  applyTexts();
  if (fromSetup) {
    tntpnlPanelInfo->setText(qText("06000600"_text));
    tntpnlInfoIndex->setText(qText("06000600"_text));
  }
  return true;
}

}  // namespace mrv
