#include "search/EntryListScan.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <thread>
#include <vector>

#include "core/LineScan.h"
#include "core/MappedFile.h"
#include "search/EntryFilter.h"
#include "core/TextFile.h"
#include "search/PlainRunFinder.h"

namespace mrv {

namespace {

// A part of the list smaller than this is not worth a thread of its own.
constexpr size_t kUnitsPerThread = 1024 * 1024;  // 2 MB, some 23 000 lines
constexpr unsigned kMaxThreads = 8;

bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

struct Part {
    size_t from = 0, to = 0;
    MatchList matches;
    int64_t withoutFolder = 0;
};

// Gives back the pages of [from, to) that the scan is done with (they stay
// in the page cache), so a search's memory grows with what it found, not
// with the size of the list: the accepted lines are copies.
void release(const char16_t* data, size_t from, size_t to) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<uintptr_t>(data + from) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(data + to) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// The pages released at a time: small enough to keep a search's memory low,
// large enough that the calls cost nothing.
constexpr size_t kReleaseUnits = 4 * 1024 * 1024;  // 8 MB

// Lines [from, to) of the text; `from` starts a line, `to` ends one.
void scanPart(const char16_t* data, Part& part, const EntryFilter& filter, const PlainRunFinder* finder,
              const FolderTable& folders, const std::atomic<bool>& stop) {
    EntryFilter::Scratch scratch;
    size_t at = part.from;
    const size_t to = part.to;
    size_t released = part.from;
    while (at < to) {
        if (stop.load(std::memory_order_relaxed)) return;
        if (at - released >= kReleaseUnits) {
            release(data, released, at);
            released = at;
        }
        if (finder) {
            // Straight to the line that holds the next candidate, looking one
            // stretch of whole lines at a time (a text never spans a line end).
            const size_t stretch = findLineEnd(data, std::min(to, at + kReleaseUnits), to);
            const size_t hit = finder->next(data, at, stretch);
            if (hit == stretch) {
                at = stretch + 1;
                continue;
            }
            size_t start = hit;
            while (start > at && !isLineEnd(data[start - 1])) --start;
            at = start;
        }
        const size_t end = findLineEnd(data, at, to);
        const TextView line(data + at, end - at);
        switch (filter.test(line, folders, scratch)) {
        case EntryFilter::Verdict::Accepted: part.matches.add(line); break;
        case EntryFilter::Verdict::WithoutFolder: ++part.withoutFolder; break;
        case EntryFilter::Verdict::Rejected: break;
        }
        at = end + 1;
        if (at < to && data[at - 1] == u'\r' && data[at] == u'\n') ++at;
    }
}

// A list in another encoding than this system writes (or on a big-endian
// machine): decoded whole, the accepted lines copied.
void scanDecoded(std::string_view bytes, const SearchRequest& request, const FolderTable& folders,
                 const std::atomic<bool>& stop, EntryListScan& out) {
    const Lines lines = decodeTextLines(bytes);
    if (lines.empty()) return;
    out.layout = entryDateLayout(lines[0]);
    const EntryFilter filter(request, out.layout);
    EntryFilter::Scratch scratch;
    for (size_t i = 1; i < lines.size() && !stop.load(std::memory_order_relaxed); ++i) {
        switch (filter.test(lines[i], folders, scratch)) {
        case EntryFilter::Verdict::Accepted: out.matches.add(lines[i]); break;
        case EntryFilter::Verdict::WithoutFolder: ++out.withoutFolder; break;
        case EntryFilter::Verdict::Rejected: break;
        }
    }
}

}  // namespace

void scanEntryList(const std::shared_ptr<const MappedFile>& file, const SearchRequest& request,
                   const FolderTable& folders, const std::atomic<bool>& stop, EntryListScan& out) {
    out = EntryListScan();
    const std::string_view bytes = file->bytes();
    if (std::endian::native != std::endian::little || bytes.size() % 2 != 0 || !bytes.starts_with("\xFF\xFE"))
        return scanDecoded(bytes, request, folders, stop, out);

    const auto* data = reinterpret_cast<const char16_t*>(bytes.data());
    const size_t units = bytes.size() / 2;
    // The header line (after the mark) tells the date layout.
    const size_t headerEnd = findLineEnd(data, 1, units);
    out.layout = entryDateLayout(TextView(data + 1, headerEnd - 1));
    size_t body = headerEnd;
    while (body < units && isLineEnd(data[body])) ++body;

    const EntryFilter filter(request, out.layout);
    const PlainRunFinder finder(filter.requiredRuns(), filter.caseSensitive());
    const PlainRunFinder* skipping = finder.usable() ? &finder : nullptr;

    const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxThreads));
    const size_t count = std::clamp<size_t>((units - body) / kUnitsPerThread, 1, cores);
    std::vector<Part> parts(count);
    size_t at = body;
    for (size_t k = 0; k < count; ++k) {
        parts[k].from = at;
        size_t to = k + 1 == count ? units : body + (units - body) / count * (k + 1);
        to = std::max(to, at);
        while (to < units && !isLineEnd(data[to - 1])) ++to;  // end with a line
        parts[k].to = to;
        at = to;
    }
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < count; ++k)
        helpers.emplace_back([&, k] { scanPart(data, parts[k], filter, skipping, folders, stop); });
    scanPart(data, parts[0], filter, skipping, folders, stop);
    for (std::thread& t : helpers) t.join();

    for (Part& p : parts) {
        out.matches.append(std::move(p.matches));
        out.withoutFolder += p.withoutFolder;
    }
}

}  // namespace mrv
