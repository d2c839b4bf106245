#include "search/FilePass.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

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

// Entries tested ahead of the one being delivered at most: enough to keep the
// second thread busy while the main thread appends rows, small enough that a
// stop wastes little work (verdicts are a flag and a few phrases each).
constexpr std::size_t kLookAheadWindow = 64;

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

    if (!lookAhead_ || count < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            if (stop.load()) break;
            host.gaugePosition(static_cast<int64_t>(i));
            FileVerdict verdict;
            try {
                verdict = prepared_->test(fullPathOf(i), &stop);
            } catch (const std::exception&) {
            }
            if (stop.load()) break;  // a scan cut short by the stop proves nothing
            deliver(i, verdict);
        }
        host.gaugeEnd();
        return;
    }

    // A second thread tests the files in list order while this thread moves
    // the gauge and delivers, in the same order, so the result is the same as
    // testing one by one here. The paths are made on this thread (the
    // worker's folder table is not shared with the second thread), at most
    // kLookAheadWindow entries ahead of the one being delivered.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Text> todo;          // paths handed to the second thread, in order
    std::deque<FileVerdict> ready;  // verdicts in the same order
    std::size_t handed = 0;         // entries whose path went to `todo`
    bool cancel = false;            // guarded by mutex

    std::thread ahead([&] {
        while (true) {
            Text path;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return cancel || !todo.empty(); });
                if (cancel) return;
                path = std::move(todo.front());
                todo.pop_front();
            }
            FileVerdict verdict;
            try {
                verdict = prepared_->test(path, &stop);  // a stop cuts a long read short
            } catch (const std::exception&) {
            }
            std::lock_guard lock(mutex);
            ready.push_back(std::move(verdict));
            changed.notify_all();
        }
    });

    // Ends and joins the second thread however this function is left (a
    // host call may throw).
    struct Joiner {
        std::function<void()> end;
        ~Joiner() { end(); }
    } joiner{[&] {
        {
            std::lock_guard lock(mutex);
            cancel = true;
            changed.notify_all();
        }
        ahead.join();
    }};

    for (std::size_t i = 0; i < count; ++i) {
        if (stop.load()) break;
        host.gaugePosition(static_cast<int64_t>(i));
        while (handed < count && handed < i + kLookAheadWindow) {
            Text path = fullPathOf(handed++);
            std::lock_guard lock(mutex);
            todo.push_back(std::move(path));
            changed.notify_all();
        }
        FileVerdict verdict;
        {
            std::unique_lock lock(mutex);
            // Wake at least every 50 ms to look at the stop flag while a long
            // file is being read.
            while (ready.empty() && !stop.load()) changed.wait_for(lock, std::chrono::milliseconds(50));
            if (ready.empty()) break;
            verdict = std::move(ready.front());
            ready.pop_front();
        }
        if (stop.load()) break;
        deliver(i, verdict);
    }
    joiner.end();
    joiner.end = [] {};
    host.gaugeEnd();
}

}  // namespace mrv
