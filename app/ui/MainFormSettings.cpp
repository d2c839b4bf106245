// MRV.INI applied to the main window at start, and written from its live
// state at close; the window state; the language.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include <algorithm>

#include "catalogue/IndexTab.h"
#include "results/ResultList.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "settings/GridColumns.h"
#include "settings/LanguageFile.h"
#include "settings/SettingsFile.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

std::string settingsPath(const AppPaths& paths) { return paths.ini + "MRV.INI"; }

constexpr std::array<int, 5> kChooserColumns = {0, 1, 2, 3, 5};
// "#", icon, name, folder, extension, size, date, database; the filler is not kept.
constexpr std::array<int, 8> kResultColumns = {0, 1, 2, 3, 4, 5, 6, 7};

// The chooser's header menu is made by the Search tab, when it is there.
QMenu* chooserMenu(QTableView* grid) { return grid->findChild<QMenu*>(QStringLiteral("popSelectDB")); }

}  // namespace

void TMainForm::readINI() {
  const Status s = readSettingsFile(settingsPath(paths), paths.lang, *settings);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
  const AppSettings& st = *settings;

  applyFonts();

  indexTab->readSettings(st);
  if (nxtgrdSelectDBSearch->model())
    applyColumns(nxtgrdSelectDBSearch, chooserMenu(nxtgrdSelectDBSearch), st.ChooserColumns, kChooserColumns);
  if (searchTab) {
    ResultList* results = searchTab->results();
    applyColumns(results->nxtgrdResult, results->MenuHeaderResults, st.ResultColumns, kResultColumns);
  }

  jvntscpspltrSpliterNextGrid->setCollapsed(st.SearchSplitterCollapsed);
  if (st.PreviewSizeReadAtSide) {
    if (!*st.PreviewSizeReadAtSide && PreviewAtSide)
      changeLayout();
    PreviewSize = st.PreviewSize;
    // The preview starts collapsed; its button opens it to the saved size.
    if (PreviewSize > 1)
      jvntscpspltrSpliterPreview->setRestoreSize(PreviewSize);
  }
  if (!st.PreviewAtSide && PreviewAtSide)
    changeLayout();

  // Check marks by row position, in the order the grid was filled.
  if (st.ChooserChecks) {
    std::vector<bool> ticked;
    for (const ChooserRow& r : chooser.rows())
      ticked.push_back(r.Checked);
    applyCheckString(*st.ChooserChecks, ticked);
    for (size_t i = 0; i < ticked.size(); ++i)
      chooser.setChecked(static_cast<int>(i), ticked[i]);
  }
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
  // Without the Search tab the chooser's columns are written as they were read.
  if (nxtgrdSelectDBSearch->model())
    readColumns(nxtgrdSelectDBSearch, st.ChooserColumns, kChooserColumns);
  if (searchTab)
    readColumns(searchTab->results()->nxtgrdResult, st.ResultColumns, kResultColumns);
  st.SearchSplitterCollapsed = jvntscpspltrSpliterNextGrid->isCollapsed();
  st.PreviewSplitterCollapsed = jvntscpspltrSpliterPreview->isCollapsed();
  st.PreviewAtSide = PreviewAtSide;
  st.PreviewSize = PreviewSize;

  // The check string follows the rows as the grid shows them now.
  std::vector<bool> ticked;
  if (nxtgrdSelectDBSearch->model()) {
    ticked = shownChecks(nxtgrdSelectDBSearch);
  } else {
    for (const ChooserRow& r : chooser.rows())
      ticked.push_back(r.Checked);
  }
  st.ChooserChecks = checkString(ticked);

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
