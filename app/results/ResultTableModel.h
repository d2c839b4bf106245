#pragma once

#include <QAbstractTableModel>

#include <QColor>
#include <optional>
#include <QHash>
#include <QIcon>
#include <QList>
#include <algorithm>
#include <vector>

#include "core/DateTime.h"
#include "core/Text.h"
#include "results/ResultLoader.h"

namespace mrv {

// nxtgrdResult's model over the rows the search worker delivered: it
// answers the grid and tells the views of each change the rows' loader
// (which reads batches and sorts long lists on threads of their own, so the
// window goes on answering) announces.
class ResultTableModel : public QAbstractTableModel, private ResultLoader::Listener {
  Q_OBJECT
public:
  enum Column {
    ColNumber = 0,  // "#": current position, renumbers after a sort
    ColIcon,
    ColName,
    ColFolder,
    ColExtension,
    ColSize,
    ColDate,
    ColDatabase,
    ColNote,  // an analysis' note on the row; hidden without one
    ColFiller,
    ColumnCount
  };
  // The icon list starts again once it holds more than this many images.
  static constexpr int kIconCacheLimit = 350;
  // A long batch reaches the grid this many rows at a time, a turn of the
  // event loop each: the grid's row header keeps an item per row, and ten
  // million of them made at once held the window for some 80 ms (a million
  // take 7 to 10 ms).
  static constexpr size_t kShowRowsAtOnce = size_t(1) << 20;

  explicit ResultTableModel(QObject* parent = nullptr);
  ~ResultTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A list of at least sortOnThreadFrom() rows is sorted on a thread of its
  // own, so the window goes on answering; the rows take their new order when
  // it is done (sortBusy false, rowsReordered). A sort asked for meanwhile
  // replaces it; rows that came in meanwhile are sorted with the others.
  void sort(int column, Qt::SortOrder order) override;
  bool sorting() const { return loader_.sorting(); }
  void setSortOnThreadFrom(size_t rows) { loader_.setSortOnThreadFrom(rows); }
  size_t sortOnThreadFrom() const { return loader_.sortOnThreadFrom(); }

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

  // Reset for a new search: every row, the icon list and the resolved rows go.
  void clear();
  // The batch form: one database's whole match list in one insertion. The
  // match list is moved out of the batch; its rows are read on a helper
  // thread and inserted when ready (batchAppended), in delivery order.
  void appendBatch(SearchBatch& batch);
  // Inserts every batch still being read, waiting for it, and shows every
  // row the grid has not taken yet.
  void finishPending();
  // Batches still being read, or rows not yet in the grid.
  bool hasPending() const { return loader_.hasPending() || showingInParts(); }
  // Rows of a long batch are still on their way into the grid.
  bool showingInParts() const { return shownRows_ < rows().size(); }
  // Tests show a few rows at a time.
  void setShowRowsAtOnce(size_t rows) { showRowsAtOnce_ = std::max<size_t>(rows, 1); }
  // The single form: one accepted file at position `row` of this search.
  void appendRow(const SearchRowDelivery& delivery);
  // The accepted files of one hand-over, in one insertion where they follow
  // the last row.
  void appendRows(const std::vector<SearchRowDelivery>& rows);

  // Fields of a row, as the export and the operations read them.
  Text name(int row) const;
  Text folder(int row) const;     // ends with "/", empty when the number was not in the table
  Text extension(int row) const;  // the folder label for folder rows
  Text database(int row) const;
  Text fullPath(int row) const;  // Folder followed directly by Name
  int64_t size(int row) const;
  // All fields of a row at once, as the export writes them.
  ResultRow row(int row) const;
  DateTime date(int row) const;
  bool isFolder(int row) const;

  // Options of the setup dialog that change how rows are painted.
  void setColoredLines(bool on);
  bool coloredLines() const { return coloredLines_; }
  void setOriginalIcons(bool on);
  bool originalIcons() const { return originalIcons_; }
  // After an option change: the icon list starts again and rows repaint.
  void refreshIcons();
  // Images in the icon list (IconResults) and rows resolved since its reset.
  int iconCount() const { return static_cast<int>(iconResults_.size()); }
  int resolvedIconRows() const { return static_cast<int>(resolvedRows_.size()); }
  // The header captions changed with the language.
  void retranslate();

  // Notes of an analysis on the rows (a duplicate group with its wasted
  // size, a change since the last index): a text and a colour each, shown
  // in ColNote and as the row's background. `noteOfRow`: a note's place in
  // `notes` per row, -1 for none. Rows keep their note through sorts; a
  // new search drops the notes.
  struct RowNote {
    QString text;
    QColor colour;
  };
  void setNotes(const QString& caption, std::vector<RowNote> notes, const std::vector<int32_t>& noteOfRow);
  bool hasNotes() const { return !notes_.empty(); }
  int32_t noteOf(int row) const;
  // Keeps the rows that have a note, grouped in the notes' order; rows of
  // one note keep their order.
  void groupByNote();

signals:
  // The notes came or went.
  void notesChanged();
  // Rows of a batch were inserted, or a batch without rows came in (once
  // the grid has every row, for a long batch).
  void batchAppended();
  // A sort reordered the rows: row i is the row that stood at oldRows[i].
  void rowsReordered(const std::vector<uint32_t>& oldRows);
  // A sort on its own thread began (true) or ended or was dropped (false).
  void sortBusy(bool busy);

private:
  using Record = ResultRecord;
  // The loader's announcements, forwarded to the views.
  void insertingRows(size_t first, size_t last) override;
  void insertedRows(size_t first, size_t last) override;
  void batchDone() override;
  void reordering() override;
  void reordered(const std::vector<uint32_t>& oldRows) override;
  void clearing() override { beginResetModel(); }
  void cleared() override;
  void sortRunning(bool busy) override { emit sortBusy(busy); }
  const ResultRows& rows() const { return loader_.rows(); }
  const Record& record(int row) const { return rows().record(static_cast<size_t>(row)); }
  QIcon rowIcon(int row) const;
  QIcon iconFor(const Record& r) const;
  void resetIcons() const;
  // The next rows of a long batch into the grid (showMore), on a later
  // turn of the event loop (showLater), or all at once (showAll).
  void showMore(size_t most);
  void showLater();
  void showAll();

  // The rows the grid has, the first of the loader's; those after them
  // follow kShowRowsAtOnce at a time.
  size_t shownRows_ = 0;
  size_t showRowsAtOnce_ = kShowRowsAtOnce;
  // How the insertion under way is announced: all of it, its first rows
  // (the rest follow), or nothing (it goes behind rows not shown yet).
  enum class Announced { Whole, Start, Later };
  Announced announced_ = Announced::Whole;
  bool showPosted_ = false;
  // A batch came in while rows were still to show: said once they are.
  bool batchDoneWhenShown_ = false;
  QString noteCaption_;
  std::vector<RowNote> notes_;
  bool coloredLines_ = false;
  bool originalIcons_ = false;
  // IconResults and ResolvedIconRows: filled while rows are painted.
  mutable QList<QIcon> iconResults_;
  mutable QHash<int, int> resolvedRows_;
  // Icons already looked up for an extension, so a repaint of many rows
  // asks the MIME database and the icon theme once per extension.
  mutable QHash<QString, QIcon> iconByExtension_;
  // Last, so it goes first: its threads end while the model is whole.
  ResultLoader loader_;
};

}  // namespace mrv
