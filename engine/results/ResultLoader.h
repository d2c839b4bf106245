#pragma once
// The rows of the result list together with the work that fills and orders
// them: batches read on threads of their own and inserted in the order they
// came, long sorts on a thread of their own, and the rows of the search
// before freed off the host's thread. Every change is made on the host's
// thread and announced to its Listener around the change, so a view over
// the rows can say "about to insert" and "inserted" at the right moments.
//
// Threads hand their end over through `Post`: it must run the given call on
// the host's thread later (never at once), and may drop it once the host is
// gone. What a thread wrote is read only after it was joined.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/BackgroundThread.h"
#include "results/ResultRows.h"

namespace mrv {

class ResultLoader {
public:
  // Calls on the host's thread. Each "about to" call is followed by its
  // pair once the rows changed.
  class Listener {
  public:
    virtual void insertingRows(size_t first, size_t last) = 0;
    virtual void insertedRows(size_t first, size_t last) = 0;
    // A batch's rows went in, or a batch without rows came in.
    virtual void batchDone() = 0;
    virtual void reordering() = 0;
    // Row i is the row that stood at oldRows[i] (rows not named went).
    virtual void reordered(const std::vector<uint32_t>& oldRows) = 0;
    virtual void clearing() = 0;
    virtual void cleared() = 0;
    // A sort on its own thread began (true) or ended or was dropped (false).
    virtual void sortRunning(bool busy) = 0;

  protected:
    ~Listener() = default;
  };
  using Post = std::function<void(std::function<void()>)>;
  // The order of the rows of an input (resultSortOrder); empty when
  // `cancel` was set before it ended.
  using Sorter = std::function<std::vector<uint32_t>(const ResultSortInput&, const std::atomic<bool>& cancel)>;

  ResultLoader(Listener& listener, Post post, Sorter sorter);
  ResultLoader(const ResultLoader&) = delete;
  ResultLoader& operator=(const ResultLoader&) = delete;
  // Stops the sorts, waits for every thread, and announces nothing.
  ~ResultLoader();

  const ResultRows& rows() const { return rows_; }

  // Every row goes, for a new search; the threads of the search before are
  // waited for or dropped first.
  void clear();
  // One database's whole match list, moved out of the batch; its rows are
  // read (on a thread of their own from kDecodeOnThreadFrom rows) and
  // inserted when ready, in the order the batches came.
  void appendBatch(SearchBatch& batch);
  // Inserts every batch still being read, waiting for it.
  void finishPending();
  bool hasPending() const { return !pending_.empty(); }
  // One accepted file at position delivery.Row (clamped to the rows there
  // are), after the batches still being read.
  void appendRow(const SearchRowDelivery& delivery);
  // Rows that follow the last one go in as one insertion; any other goes
  // to its own place.
  void appendRows(const std::vector<SearchRowDelivery>& rows);

  // From sortOnThreadFrom() rows a sort runs on a thread of its own and the
  // rows take their order when it is done; a sort asked for meanwhile
  // replaces it, and rows that came in meanwhile are sorted with the others.
  void sort(ResultSortKey key, bool descending, Text folderLabel);
  bool sorting() const { return sortJob_ != nullptr; }
  // Drops the running sort, if any (sortRunning(false)); the rows keep their order.
  void dropSort();
  void setSortOnThreadFrom(size_t rows) { sortOnThreadFrom_ = rows; }
  size_t sortOnThreadFrom() const { return sortOnThreadFrom_; }

  // After the batches still being read. Changes no order, so nothing is
  // announced.
  void setNotes(const std::vector<int32_t>& noteOfRow);
  // Keeps the rows that have a note, grouped in the notes' order (the
  // grouped order stands until the next sort asked for).
  void groupByNote();

  // Batches of fewer rows are read on the host's thread as they come: a
  // thread of its own and a trip through the host's queue cost more.
  static constexpr size_t kDecodeOnThreadFrom = 20000;

private:
  struct PendingBatch;
  struct SortJob;
  void applyPending();
  void sortDone(SortJob* job);
  void applyOrder(const std::vector<uint32_t>& order);
  void showOrder(const std::vector<uint32_t>& order);
  void insertAt(size_t at, const ResultRecord& r);
  void releaseSpare();
  // Frees what it is given on a thread of its own, after whatever the
  // releaser was freeing before.
  template <class Owned>
  void releaseOffThread(Owned owned);

  Listener& listener_;
  Post post_;
  Sorter sorter_;
  size_t sortOnThreadFrom_ = 20000;
  // The threads below read the rows' segments: they go first.
  ResultRows rows_;
  std::deque<std::unique_ptr<PendingBatch>> pending_;
  std::unique_ptr<SortJob> sortJob_;
  // Sorts replaced while they ran, joined when they end.
  std::vector<std::unique_ptr<SortJob>> droppedSorts_;
  // Frees the rows of the search before; each waits for the one before it.
  std::unique_ptr<BackgroundThread> releaser_;
};

}  // namespace mrv
