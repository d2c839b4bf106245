#pragma once

#include <QAbstractTableModel>

#include "catalogue/RowObserver.h"

namespace mrv {

class Catalogue;
class OfflineMarks;
struct DatabaseEntry;

// NextGrid3's model: the engine catalogue in the grid's columns. It holds no
// copy of the rows; it forwards the catalogue's change notices.
class CatalogueTableModel : public QAbstractTableModel, private CatalogueObserver {
  Q_OBJECT
public:
  enum Column {
    ColNumber = 0, ColCheck, ColDatabase, ColInclude, ColExclude, ColItems, ColSize, ColTimeIndex,
    ColLastUpdate, ColUpdateDB, ColScheduledDB, ColEvery, ColTimeEvery, ColStartDate, ColStartTime,
    ColRealName, ColSizeDatabase,
    // The size and free space of the database's disks at its last index;
    // hidden until the header menu shows them.
    ColDiskTotal, ColDiskFree,
    ColFiller, ColCheckNow, ColumnCount
  };
  // The value the custom orders sort by.
  static constexpr int SortRole = Qt::UserRole + 1;

  explicit CatalogueTableModel(Catalogue& catalogue, QObject* parent = nullptr);
  ~CatalogueTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Hidden columns of the grid (never shown, not in the header menu).
  static bool isHiddenColumn(int column);
  // Columns the header menu offers that start hidden.
  static bool startsHidden(int column) { return column == ColDiskTotal || column == ColDiskFree; }
  // Re-reads the header captions after a language change.
  void retranslate();
  // The marks of databases that cannot be reached now (not owned; may be null).
  void setOfflineMarks(const OfflineMarks* marks);

private:
  QVariant diskData(const DatabaseEntry& e, int col, int role) const;
  void aboutToInsert(int first, int last) override;
  void inserted(int first, int last) override;
  void aboutToRemove(int row) override;
  void removed(int row) override;
  void changed(int row) override;
  void aboutToReset() override;
  void reset() override;

  Catalogue& catalogue_;
  const OfflineMarks* marks_ = nullptr;
};

// Milliseconds a "Time - Last Index" text stands for, read back the way the
// grid's custom order reads it: the digits just before "ms", "s ", "m ", "h "
// and "d " (three before "ms", two before the others), missing markers 0.
qint64 durationTextMillis(const QString& text);

}  // namespace mrv
