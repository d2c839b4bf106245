#pragma once

#include <QAbstractTableModel>

#include "catalogue/RowObserver.h"

namespace mrv {

class DatabaseChooser;
class OfflineMarks;

// nxtgrdSelectDBSearch's model: the engine's database chooser in the grid's
// columns. It holds no copy of the rows; it forwards the chooser's notices.
// The check box column is the search selection.
class ChooserTableModel : public QAbstractTableModel, private ChooserObserver {
  Q_OBJECT
public:
  enum Column { ColNumber = 0, ColCheck, ColDatabase, ColItems, ColRealName, ColLastUpdate, ColFiller, ColumnCount };
  // The value the grid sorts by.
  static constexpr int SortRole = Qt::UserRole + 1;

  explicit ChooserTableModel(DatabaseChooser& chooser, QObject* parent = nullptr);
  ~ChooserTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Double-click on a row: its check box flips.
  void toggle(int row);
  void retranslate();
  // The marks of databases that cannot be reached now (not owned; may be null).
  void setOfflineMarks(const OfflineMarks* marks);

private:
  void aboutToInsert(int first, int last) override;
  void inserted(int first, int last) override;
  void aboutToRemove(int row) override;
  void removed(int row) override;
  void changed(int row) override;
  void aboutToReset() override;
  void reset() override;

  DatabaseChooser& chooser_;
  const OfflineMarks* marks_ = nullptr;
};

}  // namespace mrv
