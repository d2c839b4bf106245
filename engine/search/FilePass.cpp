#include "search/FilePass.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/BackgroundThread.h"
#include "search/ContentScan.h"
#include "search/FilePassMedia.h"

namespace mrv {
namespace {

// The extension of the lower-cased path: from the last "." after the last "/".
Text lowerExtension(TextView fullPath)
{
    const Text path = lowered(fullPath);
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t dot = path.find_last_of(u'.');
    if (dot == Text::npos || (slash != Text::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace

struct FilePass::Prepared {
    ContentKind mode = ContentKind::Text;
    ContentMatcher matcher{ContentQuery{}, ContentOptions{}};
    PreparedMp3Criteria mp3;
    PreparedPhotoCriteria photo;

    FileVerdict test(TextView fullPath, const std::atomic<bool>* cancel) const
    {
        FileVerdict verdict;
        // Open by the path as stored: Linux names are case-sensitive.
        const std::string fsPath = toFsName(fullPath);
        struct stat st {};
        if (::stat(fsPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return verdict;
        switch (mode) {
        case ContentKind::Text: {
            const int group = matcher.testFile(fsPath, cancel);
            if (group >= 0) {
                verdict.accepted = true;
                verdict.phrases = matcher.query().groups[static_cast<std::size_t>(group)];
            }
            break;
        }
        case ContentKind::Music:
            verdict.accepted = lowerExtension(fullPath) == u".mp3" && musicTest(fsPath, mp3);
            break;
        case ContentKind::Photo: {
            const Text ext = lowerExtension(fullPath);
            verdict.accepted = (ext == u".jpg" || ext == u".jpeg" || ext == u".tif" || ext == u".tiff")
                               && photoTest(fsPath, photo);
            break;
        }
        }
        return verdict;
    }
};

FilePass::FilePass(const ContentCriteria& criteria) : prepared_(std::make_unique<Prepared>())
{
    prepared_->mode = criteria.ContentMode;
    prepared_->matcher = ContentMatcher(parseContentQuery(criteria.ContentText),
                                        ContentOptions{.caseSensitive = criteria.ContentCaseSensitive,
                                                       .wholeWord = criteria.ContentWholeWord});
    prepared_->mp3 = prepareMp3Criteria(criteria.Mp3);
    prepared_->photo = preparePhotoCriteria(criteria.Photo);
}

FilePass::~FilePass() = default;

FileVerdict FilePass::testFile(TextView fullPath) const
{
    try {
        return prepared_->test(fullPath, nullptr);
    } catch (const std::exception&) {
        return {};  // out of memory on a hostile file: the file is not listed
    }
}

void FilePass::addFoundPhrases(const std::vector<Text>& phrases)
{
    for (const Text& phrase : phrases) {
        const Text key = lowered(phrase);
        const auto at = std::lower_bound(foundPhrases_.begin(), foundPhrases_.end(), key,
                                         [](const Text& item, const Text& k) { return lowered(item) < k; });
        if (at != foundPhrases_.end() && lowered(*at) == key) continue;  // kept once
        foundPhrases_.insert(at, phrase);
    }
}

void FilePass::run(std::size_t count, const std::function<Text(std::size_t)>& fullPathOf,
                   FilePassHost& host, const std::atomic<bool>& stop)
{
    host.gaugeStart(static_cast<int64_t>(count));

    auto deliver = [&](std::size_t i, const FileVerdict& verdict) {
        if (!verdict.accepted) return;
        host.deliverRow(i, delivered_++);
        addFoundPhrases(verdict.phrases);
    };
    auto test = [&](std::size_t i) {
        try {
            return prepared_->test(fullPathOf(i), &stop);  // a stop cuts a long read short
        } catch (const std::exception&) {
            return FileVerdict{};  // out of memory on a hostile file: the file is not listed
        }
    };

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (!lookAhead_ || count < 2 || cores < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            if (stop.load()) break;
            host.gaugePosition(static_cast<int64_t>(i));
            const FileVerdict verdict = test(i);
            if (stop.load()) break;  // a scan cut short by the stop proves nothing
            deliver(i, verdict);
        }
        host.gaugeEnd();
        return;
    }

    // Every core tests files: helper threads, and this thread too whenever
    // the next file to deliver is not ready. Each takes the next untested
    // entry from one counter and leaves its verdict in that entry's slot;
    // this thread delivers the verdicts in list order, so the rows come in
    // the same order as testing one by one here. No per-file hand-over: a
    // helper wakes this thread only when it sleeps for want of work.
    struct Slot {
        std::atomic<bool> done{false};
        FileVerdict verdict;
    };
    std::vector<Slot> slots(count);
    std::atomic<std::size_t> nextToTest{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> delivererWaiting{false};

    auto testNext = [&]() -> bool {
        const std::size_t i = nextToTest.fetch_add(1);
        if (i >= count) return false;
        slots[i].verdict = test(i);
        slots[i].done.store(true);
        if (delivererWaiting.load()) {
            std::lock_guard lock(mutex);
            wake.notify_all();
        }
        return true;
    };
    // Helpers only test ahead: when no thread can start (no memory for its
    // stack) this thread tests every file itself. Declared after what they
    // read, so however the pass ends they are stopped and joined first.
    std::deque<BackgroundThread> helpers;
    try {
        for (unsigned k = 1; k < cores; ++k)
            helpers.emplace_back().start([&](std::stop_token quit) {
                while (!quit.stop_requested() && !stop.load(std::memory_order_relaxed) && testNext()) {
                }
            });
    } catch (const std::system_error&) {
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (stop.load()) break;
        host.gaugePosition(static_cast<int64_t>(i));
        while (!slots[i].done.load(std::memory_order_acquire)) {
            if (stop.load()) break;
            // Not ready: test one more file here rather than wait.
            if (testNext()) continue;
            std::unique_lock lock(mutex);
            delivererWaiting.store(true);
            // A long file: look at the stop flag every 50 ms.
            wake.wait_for(lock, std::chrono::milliseconds(50),
                          [&] { return slots[i].done.load(std::memory_order_acquire) || stop.load(); });
            delivererWaiting.store(false);
        }
        if (stop.load()) break;  // a scan cut short by the stop proves nothing
        deliver(i, slots[i].verdict);
    }
    // Every helper stops at once; then each is joined.
    for (BackgroundThread& t : helpers) t.requestStop();
    helpers.clear();
    host.gaugeEnd();
}

}  // namespace mrv
