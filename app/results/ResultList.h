#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "results/FileOperations.h"
#include "search/FocusCode.h"
#include "settings/InterfaceTexts.h"

class QAction;
class QMenu;
class QPoint;
class QTableView;
class QUrl;

namespace mrv {

class ResultTableModel;
class TMainForm;

// The result list of the Search tab: the grid nxtgrdResult in
// tntpnlResultGrid, its status line ("Found:", "Time:", "Size:",
// "Selected:") and gauge, the "All" / "None" buttons, opening, dragging and
// the context menu of rows, the column menu MenuHeaderResults, and the
// "Clipboard" and "Export" buttons.
class TDeleteFilesForm;

class ResultList : public QObject {
  Q_OBJECT
public:
  ResultList(TMainForm& form, QObject* parent = nullptr);
  ~ResultList() override;

  ResultTableModel* model() const { return model_; }
  QTableView* nxtgrdResult = nullptr;
  QMenu* MenuHeaderResults = nullptr;
  QMenu* popResults = nullptr;  // the rows' context menu

  // Reset for a new search: rows, icons and the four status captions.
  void resetForSearch();
  // The selected rows, in row order.
  std::vector<int> selectedRows() const;
  // SelectedSizeTotal: the exact sum of the selected rows' sizes.
  int64_t selectedSizeTotal() const { return selectedSizeTotal_; }

  void btnSelectAllClick();
  void btnSelectNoneClick();
  void btnExportFilesClick();
  void btnClipboardClick();
  // Double-click on the information line: the default column widths.
  void resetColumnWidths();
  // Opens the row with the desktop's program for it.
  void openRow(int row);
  // "Open" of the rows' menu: every selected row; more than 15 only after
  // the user agreed.
  void openSelected();
  // Captions, menu items and hints from the interface texts (after a
  // language change).
  void retranslate();

  // Lets the Search tab record the grid and the export as the control used
  // last.
  std::function<void(FocusCode)> recordFocus;
  // Called before the selected entries are moved or deleted on the disk.
  std::function<void(const std::vector<FileOpItem>&)> beforeFilesChange;

  // Shared with the thumbnail view's menu.
  static void copyPathsToClipboard(const QStringList& paths);
  static void trashPaths(const QStringList& paths);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildView(TMainForm& form);
  void buildMenus();
  void updateCounters();
  void fitNumberColumn();
  void showRowMenu(const QPoint& at);
  void showError(const QString& text);
  void copyFiles();
  void copyPaths();
  void moveToTrash();
  void openContainingFolder();
  // The button row's operations on the selected rows (on the disk only).
  void btnOpenFolderClick();
  void btnCopyFilesClick();
  void btnMoveFilesClick();
  void btnDeleteFilesClick();
  void copyOrMoveSelected(bool move);
  QStringList selectedPaths() const;
  // The selected rows as items for the file operations, in row order.
  std::vector<FileOpItem> selectedItems() const;
  // The target of a copy or move: empty when cancelled or not a folder.
  QString chooseTargetFolder(const QString& caption);
  void reportFailures(const FileOpReport& report);
  // Each opened file or folder starts a program or a window: a large
  // selection (all of a million rows, say) is asked about first.
  bool agreedToOpen(size_t count, const QString& question);

  TMainForm& form_;
  ResultTableModel* model_ = nullptr;
  int64_t selectedSizeTotal_ = 0;
  QString lastTargetFolder_;  // where the folder chooser opens next
  QObject* gridViewport_ = nullptr;  // watched, kept for the event filter
  TDeleteFilesForm* deleteFilesForm_ = nullptr;
  std::vector<QAction*> columnActions_;
  std::vector<std::pair<QAction*, TextId>> menuCaptions_;
  // The column and order the rows were last sorted by (-1: as delivered).
  int sortedColumn_ = -1;
  Qt::SortOrder sortedOrder_ = Qt::AscendingOrder;
};

// Dates in the export and the clipboard text: the user's short date, then,
// unless it is midnight, a blank and the long time without a zone.
Text exportDateText(DateTime value);

}  // namespace mrv
