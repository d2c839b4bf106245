#pragma once
// The "Index Menu" tab: the buttons (Add, Edit, Delete, Import, Export,
// Index), the catalogue grid NextGrid3 with its column menu, and the status
// line of index runs. It owns the catalogue's dialogs, the index runs and
// the schedule timer; the catalogue, the chooser and the run state are the
// program's, shared with the Search tab.
#include <QWidget>

#include <QStringList>
#include <vector>

#include "core/Text.h"
#include "settings/InterfaceTexts.h"

class QAction;
class QFont;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;

namespace mrv {

class Catalogue;
class CatalogueTableModel;
class DatabaseChooser;
class GridSortModel;
class IndexRun;
class MainThread;
class OfflineMarks;
class TDeleteForm;
class TEditForm;
class TExportForm;
class TNewForm;
class TStopIndexForm;
struct AppPaths;
struct AppSettings;
struct RunState;

class IndexTab : public QWidget {
  Q_OBJECT
public:
  // Index runs hand their steps over through `handOver`.
  IndexTab(const AppPaths& paths, RunState& runState, Catalogue& catalogue, DatabaseChooser& chooser,
           MainThread& handOver, QWidget* parent = nullptr);
  ~IndexTab() override;

  IndexRun* indexRun() const { return indexRun_; }
  // Which databases cannot be reached now; the chooser shows them too.
  OfflineMarks* offlineMarks() const { return offlineMarks_; }
  // The catalogue was loaded: the marks are looked for.
  void catalogueLoaded();

  // The buttons.
  void btnNewClick();
  void btnEditClick();
  void btnDeleteClick();
  // Starts an index run of the checked databases, or stops the one in
  // progress.
  void btnIndexClick();
  void btnImportClick();
  void btnExportClick();
  // A tick of the schedule timer: due databases are indexed unless a search
  // or an index run is in progress.
  void tmrScheduledTimer();

  // Closing the window: the timer stops, a run in progress is stopped, and
  // the builder has ended when this returns.
  void stopForClose();
  // Captions from the interface texts (after a language change).
  void retranslate();
  // The grid's columns and check marks from the settings, and back.
  void readSettings(const AppSettings& settings);
  void writeSettings(AppSettings& settings) const;
  // The readable column widths (a double-click on the information line).
  void resetCatalogueWidths();

signals:
  void indexBusyChanged(bool busy);
  // A note for the information line.
  void infoText(const QString& text);
  // A press in the catalogue grid (the Search tab remembers it as the
  // control used last).
  void catalogueGridPressed();
  // The rows' menu asks for a view of a database's index (its RealName):
  // the changes since the index before the last, a folder tree of it, and
  // what takes its space.
  void changesRequested(const QString& realName);
  void browseRequested(const QString& realName);
  void overviewRequested(const QString& realName);
  // A disk was plugged in and its database is being indexed (for the tray).
  void diskNote(const QString& text);
  void verifyRequested(const QString& realName);
  // "Open as Folder": the database mounted and shown in the file manager.
  void folderRequested(const QString& realName);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void buildButtons();
  // The buttons as large as their largest caption needs.
  void fitButtons();
  void buildGrid();
  void buildRowMenu();
  void buildStatusLine();
  void buildIndexRun();
  // Asks for an archive and imports it.
  void importArchive();
  void showIndexPanel(int panel, const QString& text);
  // Shows the stop notice when a run is in progress; true when one still
  // runs after it closed (the caller then does nothing).
  bool refusedWhileRunning();
  // RealName of the selected row, empty when none.
  Text selectedRealName() const;
  // Before a run of the checked databases: those that look offline are
  // indexed only when the user says their folders really were emptied or
  // replaced. The RealNames confirmed.
  std::vector<Text> confirmedOfflineDatabases();
  // A run starts: its notes begin anew.
  void runStarting(bool manual);
  // The run ended: its summary on the information line, and after a run of
  // the button a message naming each database it passed over.
  void runEnded();

  const AppPaths& paths_;
  RunState& runState_;
  Catalogue& catalogue_;
  DatabaseChooser& chooser_;
  MainThread& handOver_;

  QWidget* tntpnlButtonIndex = nullptr;
  QToolButton* btnAdd = nullptr;
  QToolButton* btnEdit = nullptr;
  QToolButton* btnDelete = nullptr;
  QToolButton* btnImport = nullptr;
  QToolButton* btnExport = nullptr;
  QToolButton* btnIndex = nullptr;
  QTableView* NextGrid3 = nullptr;
  QObject* gridViewport_ = nullptr;  // watched, kept for the event filter
  CatalogueTableModel* catalogueModel = nullptr;
  GridSortModel* catalogueSorted = nullptr;
  QMenu* MenuHeaderIndex = nullptr;
  QMenu* popIndexRows = nullptr;  // the rows' menu
  std::vector<std::pair<QAction*, TextId>> rowMenuCaptions_;
  QWidget* tntpnlStatusIndex = nullptr;
  QLabel* tntpnlDatabaseIndex = nullptr;
  QLabel* tntpnlFoundIndex = nullptr;
  QLabel* tntpnlTimeIndex = nullptr;
  QLabel* tntpnlSizeIndex = nullptr;

  TNewForm* NewForm = nullptr;
  TEditForm* EditForm = nullptr;
  TDeleteForm* DeleteForm = nullptr;
  TStopIndexForm* StopIndexForm = nullptr;
  TExportForm* ExportForm = nullptr;  // made when "Export" is first pressed

  IndexRun* indexRun_ = nullptr;
  QTimer* tmrScheduled = nullptr;
  OfflineMarks* offlineMarks_ = nullptr;
  // Databases whose disk came while a run or a search was on: indexed when
  // the window is free.
  QStringList pluggedPending_;
  void indexPlugged(const QStringList& realNames);
  void indexPluggedNow();
  // A dialog that changes the catalogue is open (Edit, Delete, Export,
  // Import): a scheduled run waits for it.
  int catalogueDialogs_ = 0;
  // The run in progress: started by the button, and what it did so far.
  struct RunNotes {
    bool manual = false;
    int indexed = 0;
    int64_t unreadableFolders = 0;
    QStringList notIndexed;
  } runNotes_;
};

}  // namespace mrv
