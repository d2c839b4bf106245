#include "indexing/IndexPacker.h"

#include <new>
#include <system_error>

#include "core/Zip.h"

namespace mrv {
namespace {

// About ten batches of lines: enough to ride out a slow moment of either side.
constexpr size_t kMaxQueuedBytes = 8u << 20;

}  // namespace

IndexPacker::IndexPacker(const std::string& folder) {
    for (DeflateStream& s : streams_) {
        Status opened = s.open(folder);
        if (!opened) {
            failure_ = opened;
            return;  // nothing will be packed; finish reports it
        }
    }
    // A packer that could not start packs nothing, and finish says why: the
    // run then keeps the previous index.
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error& e) {
        failure_ = Status::failure(std::string("cannot start the thread that packs the index (") + e.what() +
                                   "): there is not enough memory");
    }
}

IndexPacker::~IndexPacker() { stop(); }

void IndexPacker::stop() {
    {
        std::lock_guard<std::mutex> g(lock_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void IndexPacker::add(Part part, std::string_view bytes) {
    if (bytes.empty()) return;
    std::unique_lock<std::mutex> g(lock_);
    if (failure_ || !thread_.joinable()) return;
    if (queuedBytes_ >= kMaxQueuedBytes) {
        waitingForRoom_ = true;
        changed_.wait(g, [&] { return queuedBytes_ < kMaxQueuedBytes || failure_; });
        waitingForRoom_ = false;
    }
    const bool wasEmpty = queue_.empty();
    queue_.emplace_back(part, std::string(bytes));
    queuedBytes_ += bytes.size();
    g.unlock();
    if (wasEmpty) changed_.notify_all();  // the packer waits only on an empty queue
}

void IndexPacker::loop() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        changed_.wait(g, [&] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, and everything is packed
        auto [part, bytes] = std::move(queue_.front());
        queue_.pop_front();
        const bool failed = failure_.has_value();
        g.unlock();
        Status s = Status::success();
        try {
            if (!failed) s = streams_[part].add(bytes);
        } catch (const std::bad_alloc&) {
            s = Status::failure("there is not enough memory to pack the index");
        }
        g.lock();
        queuedBytes_ -= bytes.size();
        if (!s && !failure_) failure_ = s;
        if (waitingForRoom_) changed_.notify_all();
    }
}

Status IndexPacker::finish(const std::string& packedPath, const Entry& entryList, const Entry& folderTable) {
    stop();
    if (failure_) return *failure_;
    for (DeflateStream& s : streams_) {
        Status finished = s.finish();
        if (!finished) return finished;
    }
    return zipWriteDeflated(packedPath, {{entryList.name, &streams_[EntryList], entryList.modified},
                                         {folderTable.name, &streams_[FolderTable], folderTable.modified}});
}

}  // namespace mrv
