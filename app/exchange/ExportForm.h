#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "catalogue/Catalogue.h"
#include "core/AppPaths.h"

class QPushButton;
class QTableView;

namespace mrv {

class CatalogueTableModel;
class GridSortModel;

// "Export": the user ticks databases of the catalogue, and "Ok" writes them
// into one exchange archive (ExportMRV.h).
class TExportForm : public QDialog {
  Q_OBJECT
public:
  TExportForm(const AppPaths& paths, const Catalogue& catalogue, QWidget* parent = nullptr);
  ~TExportForm() override;

  // Opening: one row per catalogue entry in catalogue order, every box
  // cleared; the caption is btnExport's text, the button texts the current
  // interface texts.
  void load(const QString& caption);
  // The ticked rows' databases in row order, as the catalogue holds them now.
  std::vector<DatabaseEntry> tickedDatabases() const;

  // Asked by "Ok" before writing: true when a search or an index run is
  // active after the stop notice (a scheduled run may have started while the
  // dialog was open); nothing is written then.
  std::function<bool()> refusedWhileRunning;

  QTableView* NextGrid3 = nullptr;
  QPushButton* TntButton2 = nullptr;  // Ok
  QPushButton* TntButton1 = nullptr;  // Cancel

private:
  void okClick();

  const AppPaths& paths_;
  const Catalogue& catalogue_;
  // The dialog's own rows: a copy of the catalogue whose Active flags are the
  // dialog's ticks, so the grid reuses the catalogue grid's model and the
  // catalogue's own check boxes stay as they are.
  Catalogue rows_;
  CatalogueTableModel* model_ = nullptr;
  GridSortModel* view_ = nullptr;
};

}  // namespace mrv
