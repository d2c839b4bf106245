#include "results/ResultLoader.h"

#include <algorithm>
#include <stop_token>
#include <utility>

#include "core/BesideThread.h"
#include "search/SearchSink.h"

namespace mrv {

struct ResultLoader::SortJob {
  ResultSortInput input;
  std::vector<uint32_t> order;  // written by the job, read once it was joined
  // The rows in that order, made by the job as well: ten million rows
  // gathered on the host's thread held it for a few hundred milliseconds.
  std::vector<ResultRecord> sorted;
  BackgroundThread job;
};

struct ResultLoader::PendingBatch {
  std::vector<ResultRecord> records;  // likewise
  BackgroundThread job;               // not started for a batch read on the host's thread
};

ResultLoader::ResultLoader(Listener& listener, Post post, Sorter sorter)
    : listener_(listener), post_(std::move(post)), sorter_(std::move(sorter)) {}

// The members' order ends every thread before what it reads goes; a
// BackgroundThread asks its sort to stop first.
ResultLoader::~ResultLoader() = default;

template <class Owned>
void ResultLoader::releaseOffThread(Owned owned) {
  // The last releaser may still be freeing the search before (a small
  // search after a large one is exactly when the spare goes unused): the
  // new one waits for it, not the host's thread.
  auto next = std::make_unique<BackgroundThread>();
  next->start([previous = std::move(releaser_), owned = std::move(owned)](std::stop_token) mutable {
    previous.reset();
    Owned gone = std::move(owned);  // freed here, on this thread
  });
  releaser_ = std::move(next);
}

void ResultLoader::releaseSpare() {
  std::vector<ResultRecord> spare = rows_.takeSpare();
  if (spare.capacity() == 0)
    return;
  // Tens of megabytes for a million rows: freed off the host's thread.
  releaseOffThread(std::move(spare));
}

void ResultLoader::clear() {
  dropSort();
  listener_.clearing();
  // A million rows take tens of milliseconds to free: that is done on a
  // thread of its own, while the next search starts. A batch still being
  // read (some 40 ms for 400 000 rows, longer while the next search has
  // the cores) goes there too rather than being waited for here, which was
  // a stall of the window at a keystroke: it is joined before the rows'
  // text it reads is freed, however the leftovers go (also unrun, when no
  // thread could start).
  struct Leftovers {
    Leftovers(std::deque<std::unique_ptr<PendingBatch>> p, ResultRows::Released r)
        : pending(std::move(p)), rows(std::move(r)) {}
    Leftovers(Leftovers&&) = default;
    ~Leftovers() { pending.clear(); }
    std::deque<std::unique_ptr<PendingBatch>> pending;
    ResultRows::Released rows;
  };
  releaseOffThread(Leftovers{std::exchange(pending_, {}), rows_.clear()});
  listener_.cleared();
}

void ResultLoader::appendBatch(SearchBatch& batch) {
  const uint32_t segIndex = rows_.addBatch(batch);
  const ResultSegment* lines = &rows_.segment(segIndex);
  if (lines->batchLines.empty()) {
    // Nothing to insert, but the count is shown all the same ("Found: 0"),
    // or by the batch still being read before this one.
    if (pending_.empty())
      listener_.batchDone();
    return;
  }
  // The worker goes on at once; the rows appear, all in one insertion, when
  // the helper has read them, in the order the batches came.
  auto pending = std::make_unique<PendingBatch>();
  PendingBatch* p = pending.get();
  const size_t count = lines->batchLines.size();
  if (pending_.empty())
    p->records = rows_.takeSpareFor(count);
  releaseSpare();
  const EntryDateLayout layout = batch.DateLayout;
  if (pending_.empty() && count < kDecodeOnThreadFrom) {
    ResultRows::decodeBatch(*lines, layout, segIndex, p->records);
    pending_.push_back(std::move(pending));
    applyPending();
    return;
  }
  // The segment is held by the rows until the next search, which lets it
  // go together with this job, the job first (clear).
  p->job.start([p, lines, layout, segIndex](std::stop_token) {
    yieldToInteractive();  // the host's thread paints meanwhile
    ResultRows::decodeBatch(*lines, layout, segIndex, p->records);
  }, [this] { post_([this] { applyPending(); }); });
  pending_.push_back(std::move(pending));
}

void ResultLoader::applyPending() {
  while (!pending_.empty() && !pending_.front()->job.running()) {
    std::unique_ptr<PendingBatch> p = std::move(pending_.front());
    pending_.pop_front();
    p->job.join();
    const size_t first = rows_.size();
    listener_.insertingRows(first, first + p->records.size() - 1);
    rows_.appendDecoded(std::move(p->records));
    listener_.insertedRows(first, rows_.size() - 1);
    listener_.batchDone();
  }
}

void ResultLoader::finishPending() {
  for (auto& p : pending_)
    p->job.join();
  applyPending();
}

void ResultLoader::insertAt(size_t at, const ResultRecord& r) {
  listener_.insertingRows(at, at);
  rows_.insert(at, r);
  listener_.insertedRows(at, at);
}

void ResultLoader::appendRow(const SearchRowDelivery& delivery) {
  // Rows keep the order they were delivered in.
  finishPending();
  releaseSpare();
  const ResultRecord r = rows_.singleRecord(delivery);
  insertAt(static_cast<size_t>(std::clamp<int64_t>(delivery.Row, 0, static_cast<int64_t>(rows_.size()))), r);
}

void ResultLoader::appendRows(const std::vector<SearchRowDelivery>& rows) {
  finishPending();
  releaseSpare();
  size_t i = 0;
  while (i < rows.size()) {
    size_t end = i;
    while (end < rows.size() && rows[end].Row == static_cast<int64_t>(rows_.size() + (end - i)))
      ++end;
    if (end == i) {
      appendRow(rows[i++]);
      continue;
    }
    const size_t first = rows_.size();
    listener_.insertingRows(first, first + (end - i) - 1);
    for (; i < end; ++i)
      rows_.insert(rows_.size(), rows_.singleRecord(rows[i]));
    listener_.insertedRows(first, rows_.size() - 1);
  }
}

void ResultLoader::sort(ResultSortKey key, bool descending, Text folderLabel) {
  if (rows_.size() < 2) {
    dropSort();
    return;
  }
  if (rows_.size() < sortOnThreadFrom_) {
    dropSort();
    const std::atomic<bool> never{false};
    applyOrder(sorter_(rows_.sortInput(key, descending, std::move(folderLabel)), never));
    return;
  }
  const bool wasBusy = sortJob_ != nullptr;
  if (sortJob_) {
    sortJob_->job.requestStop();
    droppedSorts_.push_back(std::move(sortJob_));
  }
  sortJob_ = std::make_unique<SortJob>();
  SortJob* job = sortJob_.get();
  job->input = rows_.sortInput(key, descending, std::move(folderLabel));
  job->job.start([job, sorter = sorter_](std::stop_token stop) {
    yieldToInteractive();
    std::atomic<bool> cancel{false};
    const std::stop_callback onStop(stop, [&cancel] { cancel = true; });
    job->order = sorter(job->input, cancel);
    const std::vector<ResultRecord>& rows = *job->input.records;
    if (cancel || job->order.size() != rows.size())
      return;
    job->sorted.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
      job->sorted[i] = rows[job->order[i]];
  }, [this, job] { post_([this, job] { sortDone(job); }); });
  if (!wasBusy)
    listener_.sortRunning(true);
}

void ResultLoader::sortDone(SortJob* job) {
  job->job.join();
  // A job holds a table of all the rows, often two: it is freed off this
  // thread whichever way it ends (320 MB at ten million rows).
  if (job != sortJob_.get()) {
    const auto it = std::find_if(droppedSorts_.begin(), droppedSorts_.end(),
                                 [job](const std::unique_ptr<SortJob>& j) { return j.get() == job; });
    if (it != droppedSorts_.end()) {
      std::unique_ptr<SortJob> dropped = std::move(*it);
      droppedSorts_.erase(it);
      releaseOffThread(std::move(dropped));
    }
    return;
  }
  std::unique_ptr<SortJob> done = std::move(sortJob_);
  if (done->input.version != rows_.version()) {
    // Rows came in while it ran: the same sort again, over all of them.
    sort(done->input.key, done->input.descending, done->input.folderLabel);
    releaseOffThread(std::move(done));
    return;
  }
  listener_.sortRunning(false);
  if (done->sorted.size() == rows_.size() && done->order.size() == rows_.size()) {
    listener_.reordering();
    std::shared_ptr<const std::vector<ResultRecord>> before = rows_.replaceRecords(std::move(done->sorted));
    listener_.reordered(done->order);
    // The rows as they were, with the job: off this thread.
    releaseOffThread(std::make_pair(std::move(before), std::move(done)));
    return;
  }
  applyOrder(done->order);
  releaseOffThread(std::move(done));
}

void ResultLoader::dropSort() {
  if (!sortJob_)
    return;
  sortJob_->job.requestStop();
  droppedSorts_.push_back(std::move(sortJob_));
  listener_.sortRunning(false);
}

void ResultLoader::applyOrder(const std::vector<uint32_t>& order) {
  if (order.size() != rows_.size())
    return;
  showOrder(order);
}

void ResultLoader::showOrder(const std::vector<uint32_t>& order) {
  listener_.reordering();
  rows_.reorder(order);
  listener_.reordered(order);
}

void ResultLoader::setNotes(const std::vector<int32_t>& noteOfRow) {
  finishPending();
  rows_.setNotes(noteOfRow);
}

void ResultLoader::groupByNote() {
  dropSort();
  showOrder(rows_.notedOrder());
}

}  // namespace mrv
