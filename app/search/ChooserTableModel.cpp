/*
 * Shows the database chooser's rows as a table without copying them. data reads each cell from the
 * chooser by row, while setData and toggle write the check mark back through the chooser. The
 * chooser's observer notices become the model's begin/end insert, remove and reset calls and its
 * dataChanged signals. The model registers as an observer in its constructor and unregisters in
 * its destructor. When offline marks are set, they add an icon and a tool tip to the database
 * column.
 */
#include "search/ChooserTableModel.h"

#include <QIcon>

#include "catalogue/DatabaseChooser.h"
#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace mrv {

ChooserTableModel::ChooserTableModel(DatabaseChooser& chooser, QObject* parent)
    : QAbstractTableModel(parent), chooser_(chooser) {
  chooser_.addObserver(this);
}

ChooserTableModel::~ChooserTableModel() { chooser_.removeObserver(this); }

int ChooserTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : chooser_.size(); }

int ChooserTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ChooserTableModel::data(const QModelIndex& index, int role) const {
  // A row at or past the chooser's size gives an empty value instead of reading beyond the
  // chooser's end.
  if (!index.isValid() || index.row() >= chooser_.size())
    return {};
  const ChooserRow& r = chooser_.at(index.row());
  const int col = index.column();
  switch (role) {
    case Qt::DecorationRole:
      return marks_ && col == ColDatabase ? QVariant(marks_->icon(r.RealName)) : QVariant();
    case Qt::ToolTipRole:
      return marks_ && col == ColDatabase ? QVariant(marks_->toolTip(r.RealName)) : QVariant();
    case Qt::CheckStateRole:
      if (col == ColCheck)
        return r.Checked ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      if (col == ColNumber || col == ColItems)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // The sort proxy orders by these raw values (a check as 0 or 1, the item count, the date, a
    // sort key) rather than by the display text, so 10 items sort after 9. Any other column sorts
    // by the row's position in the chooser.
    case SortRole:
      switch (col) {
        case ColCheck: return r.Checked ? 1 : 0;
        case ColDatabase: return sortKey(r.NameDatabase);
        case ColItems: return r.TotalItems;
        case ColLastUpdate: return r.LastUpdate;
        default: return index.row();
      }
    case Qt::DisplayRole:
      switch (col) {
        // The number starts at 1, so chooser row 0 shows "1".
        case ColNumber: return index.row() + 1;
        case ColDatabase: return qs(r.NameDatabase);
        case ColItems: return qs(countText(r.TotalItems));
        case ColRealName: return qs(r.RealName);
        case ColLastUpdate: return dateTimeDisplay(r.LastUpdate);
        default: return {};
      }
    default: return {};
  }
}

bool ChooserTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole)
    return false;
  // Only Qt::Checked counts as checked, so a partially checked value of 1 clears the mark.
  chooser_.setChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags ChooserTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == ColCheck)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ChooserTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DecorationRole) {
    switch (section) {
      case ColCheck: return picture(Picture::ColumnCheck);
      case ColDatabase: return picture(Picture::ColumnDatabase);
      case ColItems: return picture(Picture::ColumnItems);
      case ColLastUpdate: return picture(Picture::ColumnDate);
      default: return {};
    }
  }
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case ColNumber: return QStringLiteral("#");
    case ColDatabase: return qText("02000110"_text);
    case ColItems: return qText("02000120"_text);
    case ColRealName: return QStringLiteral("#RealName");
    case ColLastUpdate: return qText("02000150"_text);
    default: return QString();
  }
}

void ChooserTableModel::toggle(int row) {
  if (row >= 0 && row < chooser_.size())
    chooser_.setChecked(row, !chooser_.at(row).Checked);
}

// headerData looks up its texts on every call, so announcing that every column's header changed, 0
// to ColumnCount - 1, is enough to show the new language.
void ChooserTableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

void ChooserTableModel::setOfflineMarks(const OfflineMarks* marks) {
  marks_ = marks;
  // A change in reachability may touch any database, so the whole database column is refreshed.
  // Nothing is emitted for an empty list, where the last row would be -1.
  connect(marks, &OfflineMarks::changed, this, [this] {
    if (rowCount() > 0)
      emit dataChanged(index(0, ColDatabase), index(rowCount() - 1, ColDatabase));
  });
}

// The chooser announces each change before and after it happens, and each notice maps one to one
// onto Qt's begin/end pair. Views therefore see the old rows until the change is complete.
void ChooserTableModel::aboutToInsert(int first, int last) { beginInsertRows({}, first, last); }
void ChooserTableModel::inserted(int, int) { endInsertRows(); }
void ChooserTableModel::aboutToRemove(int row) { beginRemoveRows({}, row, row); }
void ChooserTableModel::removed(int) { endRemoveRows(); }
// The whole row is refreshed, from column 0 to ColumnCount - 1, which is 6.
void ChooserTableModel::changed(int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); }
void ChooserTableModel::aboutToReset() { beginResetModel(); }
void ChooserTableModel::reset() { endResetModel(); }

}  // namespace mrv
