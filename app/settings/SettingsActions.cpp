// MRV.INI applied to the main window at start, and written from its live
// state at close; the window state; the language.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include <algorithm>

#include "catalogue/CatalogueTableModel.h"
#include "catalogue/DeleteForm.h"
#include "catalogue/EditForm.h"
#include "catalogue/GridSortModel.h"
#include "catalogue/NewForm.h"
#include "indexing/StopIndexForm.h"
#include "results/ResultList.h"
#include "search/SearchTab.h"
#include "settings/AppSettings.h"
#include "settings/LanguageFile.h"
#include "settings/SettingsFile.h"
#include "ui/CollapsibleSplitter.h"
#include "ui/Dialogs.h"
#include "ui/MainForm.h"
#include "ui/UiText.h"

namespace mrv {

namespace {

// MRV.INI is appended directly to paths.ini; no separator is added between them.
std::string settingsPath(const AppPaths& paths) { return paths.ini + "MRV.INI"; }

// Applies stored widths, positions and visibility to a grid; `columns` maps
// each stored column to the grid's model column.
template <size_t N>
void applyColumns(QTableView* grid, QMenu* menu, const std::array<ColumnSettings, N>& stored,
                  const std::array<int, N>& columns) {
  QHeaderView* header = grid->horizontalHeader();
  // Stored indices are sorted by their kept place, with columns that have no place last
  // (INT32_MAX); stable_sort keeps stored order for ties. Moving columns in increasing target
  // place keeps later moves from shifting columns already placed. Example: places {2,0,1} give the
  // order 1,2,0.
  std::array<size_t, N> byPosition;
  for (size_t i = 0; i < N; ++i)
    byPosition[i] = i;
  std::stable_sort(byPosition.begin(), byPosition.end(), [&stored](size_t a, size_t b) {
    return stored[a].position.value_or(INT32_MAX) < stored[b].position.value_or(INT32_MAX);
  });
  for (size_t i : byPosition) {
    const ColumnSettings& c = stored[i];
    const int column = columns[i];
    // Any width of 0 or more is applied; a missing or negative width leaves the column's current
    // width.
    if (c.width && *c.width >= 0)
      grid->setColumnWidth(column, *c.width);
    // A place outside the header's range is skipped and the column stays put. visualIndex is
    // looked up at each step, because earlier moves change it.
    if (c.position && *c.position >= 0 && *c.position < header->count())
      header->moveSection(header->visualIndex(column), *c.position);
  }
  // Only hiding happens here: a column stored as visible keeps whatever state the grid gives it.
  for (size_t i = 0; i < N; ++i) {
    if (stored[i].visible)
      continue;
    // The menu item's check mark mirrors the column: unticking it hides it.
    QAction* item = nullptr;
    // Menu actions carry the model column in their data; the last matching non-separator action
    // wins. A null menu gives an empty list, so only the column itself is hidden.
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
      if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == columns[i])
        item = a;
    if (item)
      item->setChecked(false);
    grid->setColumnHidden(columns[i], true);
  }
}

template <size_t N>
void readColumns(QTableView* grid, std::array<ColumnSettings, N>& stored,
                 const std::array<int, N>& columns) {
  QHeaderView* header = grid->horizontalHeader();
  for (size_t i = 0; i < N; ++i) {
    const int column = columns[i];
    // A column of size 0, such as a hidden one, keeps its stored width, or 0 when none was stored,
    // so hiding a column does not lose its width.
    stored[i].width = header->sectionSize(column) > 0 ? header->sectionSize(column)
                                                      : stored[i].width.value_or(0);
    stored[i].position = header->visualIndex(column);
    stored[i].visible = !grid->isColumnHidden(column);
  }
}

// Each array maps a stored column's index to its model column; the chooser skips model column 4,
// so its fifth stored entry is model column 5.
constexpr std::array<int, 9> kCatalogueColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<int, 5> kChooserColumns = {0, 1, 2, 3, 5};
// "#", icon, name, folder, extension, size, date, database; the filler is not kept.
constexpr std::array<int, 8> kResultColumns = {0, 1, 2, 3, 4, 5, 6, 7};

// The chooser's header menu is made by the Search tab, when it is there.
QMenu* chooserMenu(QTableView* grid) { return grid->findChild<QMenu*>(QStringLiteral("popSelectDB")); }

// The check marks of column 1 in the order the grid shows its rows.
std::vector<bool> shownChecks(QTableView* grid) {
  std::vector<bool> ticked;
  const QAbstractItemModel* m = grid->model();
  for (int r = 0; m && r < m->rowCount(); ++r)
    ticked.push_back(m->index(r, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked);
  return ticked;
}

}  // namespace

void TMainForm::readINI() {
  // A read failure is reported, but the steps below still apply whatever *settings holds.
  const Status s = readSettingsFile(settingsPath(paths), paths.lang, *settings);
  if (!s.ok())
    Dialogs::showError(this, QString::fromStdString(s.message()));
  const AppSettings& st = *settings;

  applyFonts();

  applyColumns(NextGrid3, MenuHeaderIndex, st.CatalogueColumns, kCatalogueColumns);
  // With no chooser model the chooser's columns are left as the grid has them.
  if (nxtgrdSelectDBSearch->model())
    applyColumns(nxtgrdSelectDBSearch, chooserMenu(nxtgrdSelectDBSearch), st.ChooserColumns, kChooserColumns);
  if (searchTab) {
    ResultList* results = searchTab->results();
    applyColumns(results->nxtgrdResult, results->MenuHeaderResults, st.ResultColumns, kResultColumns);
  }

  jvntscpspltrSpliterNextGrid->setCollapsed(st.SearchSplitterCollapsed);
  // PreviewSizeReadAtSide is set only when a preview size was read. If it says the size was not
  // taken at the side while the window has the preview at the side, the layout is switched before
  // the size is used.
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

  // Check marks by row position, in the order the grids were filled.
  if (st.CatalogueChecks) {
    // The rows' current Active flags are the defaults, and applyCheckString overwrites them by row
    // position from the stored string. Only rows whose flag differs are updated, each looked up by
    // its real name.
    std::vector<bool> ticked;
    for (const DatabaseEntry& e : catalogue.rows())
      ticked.push_back(e.Active);
    applyCheckString(*st.CatalogueChecks, ticked);
    const std::vector<Text> names = catalogue.realNames();
    for (size_t i = 0; i < names.size(); ++i) {
      const bool on = ticked[i];
      if (catalogue.at(static_cast<int>(i)).Active != on)
        catalogue.update(names[i], [on](DatabaseEntry& e) { e.Active = on; });
    }
  }
  if (st.ChooserChecks) {
    std::vector<bool> ticked;
    for (const ChooserRow& r : chooser.rows())
      ticked.push_back(r.Checked);
    // Same scheme for the chooser: current Checked flags are the defaults, and every row is set
    // afterwards.
    applyCheckString(*st.ChooserChecks, ticked);
    for (size_t i = 0; i < ticked.size(); ++i)
      chooser.setChecked(static_cast<int>(i), ticked[i]);
  }
}

void TMainForm::writeINI() {
  AppSettings& st = *settings;
  // Hidden in the tray counts as minimized whatever the window reports; maximized is tested before
  // minimized.
  const WindowState state = HiddenInTray  ? WindowState::Minimized
                            : isMaximized() ? WindowState::Maximized
                            : isMinimized() ? WindowState::Minimized
                                            : WindowState::Normal;
  setExitWindowState(st, state, HiddenInTray);
  st.Bounds = WindowBounds{.width = width(), .height = height(), .top = y(), .left = x()};

  // Each grid's columns are read back through the same index maps used by readINI.
  readColumns(NextGrid3, st.CatalogueColumns, kCatalogueColumns);
  // Without the Search tab the chooser's columns are written as they were read.
  if (nxtgrdSelectDBSearch->model())
    readColumns(nxtgrdSelectDBSearch, st.ChooserColumns, kChooserColumns);
  if (searchTab)
    readColumns(searchTab->results()->nxtgrdResult, st.ResultColumns, kResultColumns);
  st.SearchSplitterCollapsed = jvntscpspltrSpliterNextGrid->isCollapsed();
  st.PreviewSplitterCollapsed = jvntscpspltrSpliterPreview->isCollapsed();
  st.PreviewAtSide = PreviewAtSide;
  st.PreviewSize = PreviewSize;

  // Check strings follow the rows as the grids show them now.
  st.CatalogueChecks = checkString(shownChecks(NextGrid3));
  std::vector<bool> ticked;
  // Without a chooser model the rows' own Checked flags are written, so the stored string still
  // covers every row.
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
  // When neither a font name nor a size is set, the windows keep the fonts they have.
  if (st.FontName.empty() && st.FontSize.empty())
    return;
  QFont f = font();
  if (!st.FontName.empty())
    f.setFamily(qs(st.FontName));
  int32_t points = 0;
  // A size that does not parse, or is 0 or negative, leaves the point size unchanged.
  if (parseInt32(st.FontSize, points) && points > 0)
    f.setPointSize(points);
  // The same font goes to the main window and four dialogs; each of the five pointers is
  // dereferenced, so all must be set.
  for (QWidget* w : std::initializer_list<QWidget*>{this, NewForm, EditForm, DeleteForm, StopIndexForm})
    w->setFont(f);
}

void TMainForm::MaxMinNorWindows() {
  const AppSettings& st = *settings;
  // Exit and restore states are compared as text.
  const bool normalOrMin = st.ExitState == u"wsNormal" || st.ExitState == u"wsMinimized";
  // Saved bounds are used only for a normal or minimized exit whose restore state is not
  // maximized, and are never smaller than the minimum size.
  if (normalOrMin && st.RestoreState != u"wsMaximized")
    setGeometry(st.Bounds.left, st.Bounds.top, qMax(st.Bounds.width, minimumWidth()),
                qMax(st.Bounds.height, minimumHeight()));
  if (normalOrMin && st.RestoreState == u"wsMaximized")
    setGeometry(284, 150, minimumWidth(), minimumHeight());
  if (st.ExitState == u"wsMaximized")
    setWindowState(windowState() | Qt::WindowMaximized);
  if (st.ExitState == u"wsMinimized") {
    setWindowState(windowState() | Qt::WindowMinimized);
    // A minimized exit starts hidden in the tray; with HiddenInTray set, the next writeINI stores
    // minimized again.
    HiddenInTray = true;
  }
}

bool TMainForm::ChangeLanguage(const Text& fileName) {
  LanguageChange change;
  const Status s = changeLanguage(paths.lang, fileName, interfaceTexts(), change);
  // On an error the message is shown and false returned, and LanguageChangedInSetup stays set.
  if (!s.ok()) {
    Dialogs::showError(this, QString::fromStdString(s.message()));
    return false;
  }
  const bool fromSetup = LanguageChangedInSetup;
  // The flag is cleared on every call that gets this far, whether or not the file was found.
  LanguageChangedInSetup = false;
  if (!change.found)
    return false;
  // Texts are applied only when the file was found; a change made from the setup dialog also puts
  // one fixed message into the two info panels.
  applyTexts();
  if (fromSetup) {
    tntpnlPanelInfo->setText(qText("06000600"_text));
    tntpnlInfoIndex->setText(qText("06000600"_text));
  }
  return true;
}

}  // namespace mrv
