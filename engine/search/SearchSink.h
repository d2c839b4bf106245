#pragma once
// How the search worker reaches its host (the result list of the window, or
// `mrv search`). Every method runs on the main thread: the worker hands each
// call over with MainThread::call and waits until it returned, so calls
// arrive in order and never overlap, and the host may touch its widgets.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "indexing/IndexEntry.h"
#include "search/MatchList.h"

namespace mrv {

// One database searched by name, date, size and path only: its whole match
// list in one step.
struct SearchBatch {
    const Text& Title;
    const Text& RealName;
    // Sorted, each line once. The host may move the list out (to keep the
    // lines as its rows without copying them).
    MatchList& Matches;
    const FolderTable& Folders;
    EntryDateLayout DateLayout;  // how the date field of these lines reads
    int64_t FoundTotal;          // rows delivered in this search, this batch included
    Text FoundText;              // "Found:" + " " + FoundTotal
};

// One file accepted by the file pass.
struct SearchRowDelivery {
    TextView Line;  // the index line as read
    const Text& Title;
    const FolderTable& Folders;
    EntryDateLayout DateLayout;
    int64_t Row;  // its position: rows delivered one at a time before it
};

struct SearchEnd {
    int32_t ElapsedMilliseconds = 0;
    Text TimeText;      // "Time:" + " " + duration text
    Text SelectedText;  // "Selected:" + " 0"
    Text IdleCaption;   // "Search", the button's caption again
    std::vector<Text> FoundPhrases;  // for the preview's phrase list; may be empty
    int64_t FoundTotal = 0;          // rows delivered in the whole search
    bool Stopped = false;            // ended early by a stop request
};

class SearchSink {
public:
    virtual ~SearchSink() = default;

    // Asked by the worker, on its own thread: whether the host looks up the
    // folder of every row by its line in the folder table (the result grid
    // does, FolderTable::indexOf). The table's lines are then found while the
    // entry list is scanned, on a thread beside the scan, rather than on the
    // main thread after it (some 2 ms for 65 000 folders).
    virtual bool wantsFolderLines() const { return false; }

    // The worker started: busy indicators on.
    virtual void searchStarted() {}
    virtual void deliverBatch(SearchBatch& batch) = 0;
    virtual void deliverRow(const SearchRowDelivery& row) = 0;
    // The rows a file pass accepted since the last call, in order (at most
    // every 50 ms: one hand-over for many rows). By default one by one.
    virtual void deliverRows(const std::vector<SearchRowDelivery>& rows) {
        for (const SearchRowDelivery& r : rows) deliverRow(r);
    }

    // The content gauge during a file pass (maximum = match-list entries).
    virtual void gaugeStart(int64_t /*maximum*/) {}
    virtual void gaugePosition(int64_t /*position*/) {}
    virtual void gaugeEnd() {}

    // An entry list exists but cannot be read: the host shows `Message`
    // ("Error Read DB"); `Detail` names the file and the reason. The database
    // then counts as empty and the search goes on.
    virtual void readError(const Text& message, const std::string& detail) = 0;
    // The database's index files are being unpacked (at start-up, or after
    // they were found unlike their pack) or put in place by an index run:
    // the search waits for them. Said once per database and search.
    virtual void databaseWaiting(const Text& /*title*/) {}

    // The index files of a database are damaged (a folder table missing or
    // unreadable with no pack to restore it from, a pack that cannot be
    // unpacked, entries without a folder): `Detail` says what and what to do.
    // The database, or the entries concerned, are skipped. Said once per
    // database and search.
    virtual void databaseDamaged(const Text& /*title*/, const std::string& /*detail*/) {}

    // The end steps: time text, selection text, idle button caption, busy
    // indicators off (grey), found phrases. `SearchRunning` is cleared and
    // `SearchStop` set on the main thread right after this returns.
    virtual void searchFinished(const SearchEnd& end) = 0;
};

}  // namespace mrv
