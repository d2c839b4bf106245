#pragma once
// The result list of the Search tab: the grid nxtgrdResult of the rows a
// search found, with its column menu MenuHeaderResults, the rows' context
// menu, opening and dragging rows, and what the button row asks for on the
// selected rows ("All", "None", "Open", "Clipboard", "Copy", "Move",
// "Delete", "Export"). The selection's size and count go out for the status
// line.
#include <functional>

#include <QStringList>
#include <QWidget>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "results/FileOperations.h"
#include "results/FilePaths.h"
#include "search/FocusCode.h"
#include "settings/InterfaceTexts.h"

class QAction;
class QMenu;
class QPoint;
class QTableView;

namespace mrv {

class Catalogue;
class DuplicateView;
struct AppPaths;
class ResultTableModel;
class TDeleteFilesForm;
struct AppSettings;

class ResultList : public QWidget {
  Q_OBJECT
public:
  explicit ResultList(QWidget* parent = nullptr);
  ~ResultList() override;

  ResultTableModel* model() const { return model_; }

  // Empties the list for a new search: rows, icons, sort arrow.
  void clear();
  // The selected rows, in row order.
  std::vector<int> selectedRows() const;
  // The current row when it is selected, else the first selected one; -1
  // without a selection.
  int focusedRow() const;
  // Selects the row of this full path and scrolls it into view; its row,
  // or -1 when no row has it.
  int showPath(const Text& path);
  // Tells the selection's size and count again (after a search).
  void updateCounters();
  // SelectedSizeTotal: the exact sum of the selected rows' sizes.
  int64_t selectedSizeTotal() const { return selectedSizeTotal_; }

  // The button row's requests.
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void btnOpenFolderClick();
  void btnClipboardClick();
  void btnCopyFilesClick();
  void btnMoveFilesClick();
  void btnDeleteFilesClick();
  void btnExportFilesClick();
  // "Duplicates" of the rows' menu: the found rows grouped by name and size.
  void showDuplicates();
  // "Duplicates by Content": the same with the fingerprints of the rows'
  // databases, which it finds through these (set by the owner).
  void showDuplicatesByContent();
  void setDatabases(const AppPaths* paths, const Catalogue* catalogue) {
    paths_ = paths;
    catalogue_ = catalogue;
  }
  // Double-click on the information line: the default column widths.
  void resetColumnWidths();
  // Opens the row with the desktop's program for it.
  void openRow(int row);
  // For a row whose file is not there: which disk to plug in ("" when the
  // file is simply gone). Set by the owner, which knows the catalogue.
  std::function<QString(int row)> unplugged;
  // True (after saying which disk to plug in) when the row's disk is away.
  bool saidUnplugged(int row);
  // "Open" of the rows' menu: every selected row; more than 15 only after
  // the user agreed.
  void openSelected();
  void focusGrid();
  // Captions, menu items and hints from the interface texts (after a
  // language change).
  void retranslate();
  // The grid's columns from the settings, and back.
  void readSettings(const AppSettings& settings);
  void writeSettings(AppSettings& settings) const;

signals:
  // The selection or the current row changed.
  void selectionChanged();
  // The values after "Size:" and "Selected:" in the status line (empty:
  // the word alone).
  void sizeValueChanged(const QString& value);
  void selectedValueChanged(const QString& value);
  // The grid or the export was used.
  void focusUsed(FocusCode code);
  // The selected entries are about to be moved or deleted on the disk.
  void filesAboutToChange(const std::vector<FileOpItem>& items);
  // A note for the information line: why an action did nothing.
  void note(const QString& text);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildView();
  // Around a sort: the selection by the rows' places before it, and put back.
  void keepSelection();
  void restoreSelection(const std::vector<uint32_t>& oldRows);
  void buildMenus();
  void fitNumberColumn();
  void placeNoteColumn(bool inFront) const;
  void showRowMenu(const QPoint& at);
  void showError(const QString& text);
  void copyFiles();
  void copyPaths();
  void moveToTrash();
  void openContainingFolder();
  void copyOrMoveSelected(bool move);
  // Paths of the selected rows, as the disk names them.
  FsPaths selectedPaths() const;
  void openPath(const FsPath& path);
  // True, with a note, when no row is selected.
  bool noneSelected(const std::vector<int>& rows);
  // The selected rows as items for the file operations, in row order.
  std::vector<FileOpItem> selectedItems() const;
  // The target of a copy or move: empty when cancelled or not a folder.
  QString chooseTargetFolder(const QString& caption);
  void reportFailures(const FileOpReport& report);
  // Each opened file or folder starts a program or a window: a large
  // selection (all of a million rows, say) is asked about first.
  bool agreedToOpen(size_t count, const QString& question);

  QTableView* nxtgrdResult = nullptr;
  QMenu* MenuHeaderResults = nullptr;
  QMenu* popResults = nullptr;  // the rows' context menu
  ResultTableModel* model_ = nullptr;
  int64_t selectedSizeTotal_ = 0;
  QString lastTargetFolder_;         // where the folder chooser opens next
  QObject* gridViewport_ = nullptr;  // watched, kept for the event filter
  TDeleteFilesForm* deleteFilesForm_ = nullptr;
  const AppPaths* paths_ = nullptr;
  const Catalogue* catalogue_ = nullptr;
  DuplicateView* duplicates_ = nullptr;  // made at the first "Duplicates"
  std::vector<bool> keptSelection_;
  bool keptNone_ = true;  // no row was selected
  int keptCurrent_ = -1;
  std::vector<QAction*> columnActions_;
  std::vector<std::pair<QAction*, TextId>> menuCaptions_;
};

// Dates in the export and the clipboard text: the user's short date, then,
// unless it is midnight, a blank and the long time without a zone.
Text exportDateText(DateTime value);

}  // namespace mrv
