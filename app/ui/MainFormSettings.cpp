// MRV.INI applied to the main window at start, and written from its live
// state at close (each tab reads and writes its own part); the window state;
// the fonts; the language.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include "catalogue/IndexTab.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "settings/LanguageFile.h"
#include "settings/SettingsFile.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/TrayIcon.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// The first start's size, when the screen has room for it.
constexpr int kFirstStartWidth = 1100;
constexpr int kFirstStartHeight = 720;

std::string settingsPath(const AppPaths& paths) { return paths.ini + "MRV.INI"; }

}  // namespace

LanguageFolders TMainForm::languageFolders() const { return {paths.lang, paths.shippedLang}; }

void TMainForm::readINI() {
  const Status s = readSettingsFile(settingsPath(paths), languageFolders(), *settings);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
  applyFonts();
  indexTab->readSettings(*settings);
  searchTab->readSettings(*settings);
}

void TMainForm::writeINI() {
  AppSettings& st = *settings;
  // Hidden in the tray, the state it comes back in is kept beside it.
  const WindowState state = HiddenInTray  ? (RestoreMaximized ? WindowState::Maximized : WindowState::Normal)
                            : isMaximized() ? WindowState::Maximized
                            : isMinimized() ? WindowState::Minimized
                                            : WindowState::Normal;
  setExitWindowState(st, state, HiddenInTray);
  // The place of the window's content, not of its frame: that is what the
  // next start restores (the frame's place would creep by the frame's size
  // at every start). A maximised window keeps its normal place.
  const QRect bounds = isMaximized() ? normalGeometry() : geometry();
  st.Bounds = WindowBounds{.width = bounds.width(), .height = bounds.height(), .top = bounds.y(), .left = bounds.x()};
  indexTab->writeSettings(st);
  searchTab->writeSettings(st);
  const Status s = writeSettingsFile(settingsPath(paths), st);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
}

QString TMainForm::fontFamilyInUse() const {
  // A family that is not installed ("Arial", the design's, on most Linux
  // desktops) gives way to the desktop's own.
  const QString family = qs(settings->FontName);
  return !family.isEmpty() && QFontDatabase::hasFamily(family) ? family : QApplication::font().family();
}

void TMainForm::applyFonts() {
  // The main window's font reaches every window that follows it (its
  // dialogs take it from their parents; the welcome dialog keeps its own).
  QFont f = QApplication::font();
  f.setFamily(fontFamilyInUse());
  int32_t points = 0;
  if (parseInt32(settings->FontSize, points) && points > 0)
    f.setPointSize(points);
  setFont(f);
}

void TMainForm::MaxMinNorWindows() {
  const AppSettings& st = *settings;
  if (st.ExitState.empty()) {
    // No saved state (the first start): a comfortable size, centred.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = QSize(kFirstStartWidth, kFirstStartHeight)
                           .boundedTo(QSize(screen.width() * 9 / 10, screen.height() * 9 / 10))
                           .expandedTo(minimumSize());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen));
    return;
  }
  const bool normalOrMin = st.ExitState == u"wsNormal" || st.ExitState == u"wsMinimized";
  if (normalOrMin && st.RestoreState != u"wsMaximized")
    setGeometry(st.Bounds.left, st.Bounds.top, qMax(st.Bounds.width, minimumWidth()),
                qMax(st.Bounds.height, minimumHeight()));
  if (normalOrMin && st.RestoreState == u"wsMaximized")
    setGeometry(284, 150, minimumWidth(), minimumHeight());
  if (st.ExitState == u"wsMaximized")
    setWindowState(windowState() | Qt::WindowMaximized);
  if (st.ExitState == u"wsMinimized") {
    // It ended hidden in the tray: it starts there, as the tray icon alone
    // (showAtStart shows no window). A desktop without a tray gets the
    // window as it was before it was hidden: it could not come back.
    RestoreMaximized = st.RestoreState == u"wsMaximized";
    if (tray->showIcon())
      HiddenInTray = true;
    else if (RestoreMaximized)
      setWindowState(windowState() | Qt::WindowMaximized);
  }
}

bool TMainForm::ChangeLanguage(const Text& fileName) {
  LanguageChange change;
  // The data folder's file of that name, else the one the program ships.
  const std::string folder = languageFolderOf(languageFolders(), fileName);
  const Status s = changeLanguage(folder.empty() ? paths.lang : folder, fileName, interfaceTexts(), change);
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return false;
  }
  const bool fromSetup = LanguageChangedInSetup;
  LanguageChangedInSetup = false;
  if (!change.found)
    return false;
  std::vector<TextId> applied;
  for (const LanguageLine& line : change.applied)
    applied.push_back(line.id);
  noteLanguageFileTexts(applied);
  applyTexts();
  if (fromSetup) {
    tntpnlPanelInfo->setText(qText("06000600"_text));
    tntpnlInfoIndex->setText(qText("06000600"_text));
  }
  return true;
}

}  // namespace mrv
