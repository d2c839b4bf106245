#pragma once
// The file pass of a search with "Content" checked: every file of a
// database's match list is opened and kept only when the test of the chosen
// mode accepts it — the text test (phrases inside the file), the music test
// (ID3 tags of ".mp3" files) or the photo test (EXIF data of ".jpg", ".jpeg",
// ".tif", ".tiff"). Accepted files go to the host one row at a time, in
// match-list order, so results appear while files are still being opened.
//
// One FilePass lives for one search (it holds the prepared criteria, the
// running row count and the found phrases). The search worker calls run()
// once per database whose match list needs the pass
// (ContentCriteria::needsFilePass), and at the end of the search puts
// foundPhrases() into its end report, from which the window adds them to the
// preview's find words.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Text.h"
#include "search/ContentCriteria.h"
#include "search/ContentQuery.h"

namespace mrv {

// What the file pass needs from the search worker. Every call is made on the
// thread that calls run(). The worker passes them to the main thread with its
// synchronised call, but not one by one: rows are held and handed over in
// batches (when 50 ms have passed since the last batch, before a gauge move
// it passes on, and at the end), and a gauge move is passed on only when 50
// ms have passed since the last one. So a pass over many files costs few
// waits for the main thread, and rows, gauge moves and the end of a
// database still arrive in order.
class FilePassHost {
public:
    virtual ~FilePassHost() = default;
    // `GaugeContent`: text shown, minimum 0, maximum = entries of the match list.
    virtual void gaugeStart(int64_t maximum) = 0;
    // `GaugeContent` position = index of the entry being tested (called once
    // per entry; the host may show only some).
    virtual void gaugePosition(int64_t position) = 0;
    // End of the database: position 0, text hidden.
    virtual void gaugeEnd() = 0;
    // Match-list entry `index` (its index line, with the database's title and
    // folder table the worker holds) was accepted as the row at `row`, the
    // count of rows the file pass delivered in this search before this one (0
    // for the first row of the search). The host may hold it and append it
    // with the rows after it.
    virtual void deliverRow(std::size_t index, int64_t row) = 0;
};

// The outcome of testing one file.
struct FileVerdict {
    bool accepted = false;
    // Text mode: the phrases of the group that accepted the file (may be
    // empty for an empty group). Empty in Music and Photo mode.
    std::vector<Text> phrases;
};

class FilePass {
public:
    // Takes the criteria once per search: prepares the content matcher from
    // the content text, trims and lower-cases the music texts, converts the
    // photo texts to 8-bit (trimmed, ASCII letters lower-cased).
    explicit FilePass(const ContentCriteria& criteria);
    ~FilePass();
    FilePass(const FilePass&) = delete;
    FilePass& operator=(const FilePass&) = delete;

    // Tests one listed file, given its full path as stored in the index
    // (folder path followed by the name). The file is opened by that path
    // unchanged; only a lower-cased copy is used for the extension test.
    // A missing file, a folder or an empty file is rejected unopened.
    FileVerdict testFile(TextView fullPath) const;

    // The pass over one database's match list of `count` entries, in order;
    // `fullPathOf(i)` gives entry i's full path as stored. Before each entry
    // `stop` (the run state's `SearchStop`) is polled: once set, no further
    // entry is delivered and run() returns after gaugeEnd().
    // Accepted entries go to host.deliverRow; Text-mode phrases are added to
    // foundPhrases(). Files are tested on every core (fullPathOf is called
    // from those threads too, so it must be safe to call from any thread);
    // rows are still delivered in match-list order, and every host call is
    // made on the calling thread.
    void run(std::size_t count, const std::function<Text(std::size_t)>& fullPathOf,
             FilePassHost& host, const std::atomic<bool>& stop);

    // Rows the file pass delivered in this search so far.
    int64_t deliveredCount() const { return delivered_; }
    // The phrases that made files match, sorted ignoring case, each once
    // (phrases equal but for case count as one; the first one found stays).
    const std::vector<Text>& foundPhrases() const { return foundPhrases_; }

    // Lets tests and benchmarks test one file after the other on one thread.
    void setLookAhead(bool on) { lookAhead_ = on; }

private:
    void addFoundPhrases(const std::vector<Text>& phrases);

    struct Prepared;
    std::unique_ptr<Prepared> prepared_;
    int64_t delivered_ = 0;
    std::vector<Text> foundPhrases_;
    bool lookAhead_ = true;
};

}  // namespace mrv
