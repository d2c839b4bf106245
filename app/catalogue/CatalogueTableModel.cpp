/*
 * Serves the catalogue's rows to the grid straight from Catalogue::at, without a copy. Registering
 * as its observer in the constructor, and leaving in the destructor, turns each catalogue change
 * into the matching begin/end calls or dataChanged, so views never read a row count that disagrees
 * with the catalogue. data answers several roles per column: check state from Active, icons and
 * tips from the offline marks, disk sums for the two disk columns, and SortRole values the sort
 * proxy orders by. Only the check column can be edited. durationTextMillis turns the shown index
 * time back into milliseconds for sorting.
 */
#include "catalogue/CatalogueTableModel.h"

#include <QIcon>

#include "catalogue/Catalogue.h"
#include "catalogue/OfflineMarks.h"
#include "core/Format.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"

namespace mrv {

CatalogueTableModel::CatalogueTableModel(Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), catalogue_(catalogue) {
  catalogue_.addObserver(this);
}

CatalogueTableModel::~CatalogueTableModel() { catalogue_.removeObserver(this); }

int CatalogueTableModel::rowCount(const QModelIndex& parent) const {
  // The model is flat: a valid parent has no children.
  return parent.isValid() ? 0 : catalogue_.size();
}

int CatalogueTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

bool CatalogueTableModel::isHiddenColumn(int column) {
  // ColRealName falls in this range; it stays hidden but is still read through the model by
  // selectedRealName.
  return (column >= ColUpdateDB && column <= ColSizeDatabase) || column == ColCheckNow;
}

QVariant CatalogueTableModel::data(const QModelIndex& index, int role) const {
  // Out-of-range rows get nothing, guarding against an index made before a removal.
  if (!index.isValid() || index.row() >= catalogue_.size())
    return {};
  const DatabaseEntry& e = catalogue_.at(index.row());
  const int col = index.column();
  if (role == Qt::CheckStateRole && col == ColCheck)
    return e.Active ? Qt::Checked : Qt::Unchecked;
  // With no marks set, these roles fall through and end as empty values below.
  if (marks_ && col == ColDatabase && role == Qt::DecorationRole)
    return marks_->icon(e.RealName);
  if (marks_ && col == ColDatabase && role == Qt::ToolTipRole)
    return marks_->toolTip(e.RealName);
  // Disk columns answer all their roles in diskData, before the general alignment and sort rules.
  if (col == ColDiskTotal || col == ColDiskFree)
    return diskData(e, col, role);
  if (role == Qt::TextAlignmentRole) {
    if (col == ColNumber || col == ColItems || col == ColSize)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Sort values are numbers where the text would sort wrongly, e.g. items and size, and the index
  // time goes through durationTextMillis. Other columns sort by row, which is catalogue order.
  if (role == SortRole) {
    switch (col) {
      case ColCheck: return e.Active ? 1 : 0;
      case ColDatabase: return sortKey(e.NameDatabase);
      case ColInclude: return qs(e.Include);
      case ColExclude: return qs(e.Exclude);
      case ColItems: return e.TotalItems;
      case ColSize: return static_cast<qlonglong>(e.SizeDatabase);
      case ColTimeIndex: return durationTextMillis(qs(e.TimeIndex));
      case ColLastUpdate: return e.LastUpdate;
      default: return index.row();
    }
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  switch (col) {
    case ColDatabase: return qs(e.NameDatabase);
    case ColInclude: return qs(e.Include);
    case ColExclude: return qs(e.Exclude);
    case ColItems: return qs(countText(e.TotalItems));
    case ColSize: return qs(e.SizeText);
    case ColTimeIndex: return qs(e.TimeIndex);
    // A database never indexed has no last update to show (its stored
    // value is the moment it was made).
    case ColLastUpdate: return e.TimeIndex.empty() && e.TotalItems == 0 ? QString() : dateTimeDisplay(e.LastUpdate);
    case ColUpdateDB: return e.UpdateDB;
    case ColScheduledDB: return e.ScheduledDB;
    case ColEvery: return e.Every;
    case ColTimeEvery: return e.TimeEvery;
    case ColStartDate: return dateTimeDisplay(e.StartDate);
    case ColStartTime: return dateTimeDisplay(e.StartTime);
    case ColRealName: return qs(e.RealName);
    case ColSizeDatabase: return static_cast<qlonglong>(e.SizeDatabase);
    case ColCheckNow: return e.CheckDBIndexNow;
    default: return {};
  }
}

QVariant CatalogueTableModel::diskData(const DatabaseEntry& e, int col, int role) const {
  static const std::vector<DiskSpace> none;
  // With no marks every database has no disks, and the same empty list is reused.
  const std::vector<DiskSpace>& disks = marks_ ? marks_->spaces(e.RealName) : none;
  // totalOf sums the chosen member across the database's disks.
  const int64_t bytes = totalOf(disks, col == ColDiskTotal ? &DiskSpace::total : &DiskSpace::free);
  switch (role) {
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case SortRole: return static_cast<qlonglong>(bytes);
    // A negative total is shown as an empty cell.
    case Qt::DisplayRole: return bytes < 0 ? QString() : qs(sizeText(bytes));
    case Qt::ToolTipRole: {
      // One line per disk: a database over two disks shows their sum.
      QStringList lines;
      for (const DiskSpace& d : disks)
        lines << diskSpaceText(d);
      return lines.join(u'\n');
    }
    default: return {};
  }
}

bool CatalogueTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole)
    return false;
  // The new state is read from the value; the catalogue's update then reports the row through
  // changed, which repaints it.
  const bool checked = value.toInt() == Qt::Checked;
  // The check box is the selection of the next manual run; it is kept in the
  // settings file, not in the catalogue file.
  const Text realName = catalogue_.at(index.row()).RealName;
  // The row is addressed by RealName, and the result is whatever update returns.
  return catalogue_.update(realName, [checked](DatabaseEntry& e) { e.Active = checked; });
}

Qt::ItemFlags CatalogueTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only the check column gets a check box.
  if (index.column() == ColCheck)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant CatalogueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return {};
  if (role == Qt::DecorationRole) {
    // A picture before each data column's caption; the check box column has
    // only its picture.
    switch (section) {
      case ColCheck: return picture(Picture::ColumnCheck);
      case ColDatabase: return picture(Picture::ColumnDatabase);
      case ColInclude: return picture(Picture::ColumnInclude);
      case ColExclude: return picture(Picture::ColumnExclude);
      case ColItems: return picture(Picture::ColumnItems);
      case ColSize: return picture(Picture::ColumnSize);
      case ColTimeIndex: return picture(Picture::ColumnTime);
      case ColLastUpdate: return picture(Picture::ColumnDate);
      default: return {};
    }
  }
  if (role != Qt::DisplayRole)
    return {};
  switch (section) {
    case ColNumber: return QStringLiteral("#");
    case ColDatabase: return qText("02000110"_text);
    case ColInclude: return qText("02000112"_text);
    case ColExclude: return qText("02000114"_text);
    case ColItems: return qText("02000120"_text);
    case ColSize: return qText("02000130"_text);
    case ColTimeIndex: return qText("02000140"_text);
    case ColLastUpdate: return qText("02000150"_text);
    case ColDiskTotal: return qText("02000160"_text);
    case ColDiskFree: return qText("02000170"_text);
    default: return QString();
  }
}

// All captions are marked changed so the views ask headerData again in the new language.
void CatalogueTableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

void CatalogueTableModel::setOfflineMarks(const OfflineMarks* marks) {
  marks_ = marks;
  // Any change in the marks repaints ColDatabase through ColDiskFree on every row, since any
  // database's reachability or disks may have changed.
  connect(marks, &OfflineMarks::changed, this, [this] {
    if (rowCount() > 0)
      emit dataChanged(index(0, ColDatabase), index(rowCount() - 1, ColDiskFree));
  });
}

// The catalogue's before/after notices pair with Qt's begin/end calls, so each about-call must be
// followed by its matching call.
void CatalogueTableModel::aboutToInsert(int first, int last) { beginInsertRows({}, first, last); }
void CatalogueTableModel::inserted(int, int) { endInsertRows(); }
void CatalogueTableModel::aboutToRemove(int row) { beginRemoveRows({}, row, row); }
void CatalogueTableModel::removed(int) { endRemoveRows(); }
void CatalogueTableModel::changed(int row) {
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
void CatalogueTableModel::aboutToReset() { beginResetModel(); }
void CatalogueTableModel::reset() { endResetModel(); }

qint64 durationTextMillis(const QString& shown) {
  // The catalogue's values are trimmed when read, so "01m 01s " comes back
  // as "01m 01s": the blank its last marker ends with is put back.
  const QString text = shown + u' ';
  // Reads up to `digits` characters just before the first match of marker; the start is clamped at
  // 0 when the marker sits near the front.
  const auto before = [&text](const QString& marker, int digits) -> qint64 {
    const int at = text.indexOf(marker);
    if (at < 0)
      return 0;
    const int from = qMax(0, at - digits);
    return text.mid(from, at - from).trimmed().toLongLong();
  };
  // E.g. "01m 01s" becomes "01m 01s ": "ms" is absent (0), "s " is at 6 giving "01" (1000), "m "
  // is at 2 giving "01" (60000), and h and d are absent, so the total is 61000.
  return before(QStringLiteral("ms"), 3) + before(QStringLiteral("s "), 2) * 1000 +
         before(QStringLiteral("m "), 2) * 60000 + before(QStringLiteral("h "), 2) * 3600000 +
         before(QStringLiteral("d "), 2) * 86400000;
}

}  // namespace mrv
