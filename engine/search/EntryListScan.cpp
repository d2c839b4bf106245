#include "search/EntryListScan.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <thread>
#include <vector>

#include "core/BesideThread.h"
#include "core/LineScan.h"
#include "core/MappedFile.h"
#include "search/EntryFilter.h"
#include "search/LinePicker.h"
#include "search/NameCache.h"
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
    bool viewed = false;  // a line of `matches` lies in the mapped list
    int64_t withoutFolder = 0;
    std::unique_ptr<LinePicker> picker;  // the host's, when it keeps only its best few
};

// One line as the filter judges it: kept, counted as having no folder, or
// left out. A picker turns most lines away before the test, by name alone.
// A kept line of the mapped list is kept where it lies (the list holds the
// mapping; pages given back are read again from the file when the line
// is), a decoded one is copied.
enum class Keep { View, Copy };
void judge(TextView line, const EntryFilter& filter, const FolderTable& folders, EntryFilter::Scratch& scratch,
           Part& part, Keep keep = Keep::View) {
    if (part.picker && !part.picker->wanted(line)) return;
    switch (filter.test(line, folders, scratch)) {
    case EntryFilter::Verdict::Accepted:
        if (part.picker)
            part.picker->keep(line);
        else if (keep == Keep::View) {
            part.matches.addView(line);
            part.viewed = true;
        }
        else
            part.matches.add(line);
        break;
    case EntryFilter::Verdict::WithoutFolder: ++part.withoutFolder; break;
    case EntryFilter::Verdict::Rejected: break;
    }
}

// The pages released at a time: small enough to keep a search's memory low,
// large enough that the calls cost nothing.
constexpr size_t kReleaseUnits = 4 * 1024 * 1024;  // 8 MB

// Lines [from, to) of the text; `from` starts a line, `to` ends one.
void scanPart(const MappedFile& file, const char16_t* data, Part& part, const EntryFilter& filter, const PlainRunFinder* finder,
              const FolderTable& folders, const std::atomic<bool>& stop, bool givePagesBack) {
    EntryFilter::Scratch scratch;
    size_t at = part.from;
    const size_t to = part.to;
    size_t released = part.from;
    while (at < to) {
        if (stop.load(std::memory_order_relaxed)) return;
        if (at - released >= kReleaseUnits) {
            if (givePagesBack) file.release(2 * released, 2 * at);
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
        judge(line, filter, folders, scratch, part);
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
    Part all;
    if (request.PickLines) all.picker = request.PickLines(out.layout, folders);
    for (size_t i = 1; i < lines.size() && !stop.load(std::memory_order_relaxed); ++i) {
        judge(lines[i], filter, folders, scratch, all, Keep::Copy);
    }
    if (all.picker) all.picker->takeKept(all.matches);
    out.matches = std::move(all.matches);
    out.withoutFolder = all.withoutFolder;
}

// How many lines ahead of the one tested the next are asked for: enough to
// cover a read from memory while the lines between are tested.
constexpr size_t kLinesAhead = 16;

// The lines the copy of the names points to, lines[part.from, part.to):
// each tested in full, as the scan would have tested it.
void testLines(const MappedFile& file, const char16_t* data, size_t body, size_t units,
               const std::vector<uint32_t>& lines, Part& part, const EntryFilter& filter, const FolderTable& folders,
               const std::atomic<bool>& stop, bool givePagesBack) {
    EntryFilter::Scratch scratch;
    size_t released = part.from < part.to ? lines[part.from] : 0;
    for (size_t i = part.from; i < part.to; ++i) {
        if ((i & 1023) == 0 && stop.load(std::memory_order_relaxed)) return;
        // The lines lie scattered over the list: each read would wait for
        // memory (and a page walk) on its own, which is most of the time a
        // term held by a tenth of the names takes. Asked for some lines
        // ahead, they come while the lines before are tested.
        if (i + kLinesAhead < part.to && lines[i + kLinesAhead] + 64 < units) {
            __builtin_prefetch(data + lines[i + kLinesAhead]);
            __builtin_prefetch(data + lines[i + kLinesAhead] + 32);  // a line is some 90 bytes
        }
        const size_t at = lines[i];
        if (at < body || at >= units || !isLineEnd(data[at - 1])) continue;  // not a line of this list
        if (at >= released + kReleaseUnits) {
            // Each line read maps the pages around it as well.
            if (givePagesBack) file.release(2 * released, 2 * at);
            released = at;
        }
        const size_t end = findLineEnd(data, at, units);
        const TextView line(data + at, end - at);
        judge(line, filter, folders, scratch, part);
    }
}

// The lines the copy of the names points to lie scattered over the list.
// Not in memory (after a restart, or when the list has not been read for a
// while), each would wait for the disk on its own when first touched, and
// the read-ahead around it brings megabytes each time: a term held by 5 000
// of ten million lines read the whole list, one read after another. When a
// sample of their pages is not in memory, every line's pages are asked for
// at once, and only they. Lines found all over the list are left to the
// read-ahead, which then reads what is wanted anyway, in large reads.
// Reads asked for cannot be called back: a stopped search asks for no more.
void fetchLines(const MappedFile& file, const std::vector<uint32_t>& lines, const std::atomic<bool>& stop) {
    // Lines this close are asked for as one stretch: a disk reads 64 KB
    // about as quickly as one page, and a stretch costs one request.
    constexpr size_t kJoinWithin = 64 * 1024, kLineBytes = 512;  // a line is some 90 bytes
    if (lines.empty() || lines.size() > file.size() / kJoinWithin) return;
    constexpr size_t kSamples = 16;
    bool inMemory = true;
    for (size_t k = 0; k < kSamples && inMemory; ++k)
        inMemory = file.resident(2 * size_t{lines[lines.size() * k / kSamples]});
    if (inMemory) return;
    size_t from = 2 * size_t{lines[0]}, to = from + kLineBytes, asked = 0;
    for (const uint32_t line : lines) {
        const size_t at = 2 * size_t{line};
        if (at > to + kJoinWithin) {
            if (++asked % 256 == 0 && stop.load(std::memory_order_relaxed)) return;
            file.willNeed(from, to);
            from = at;
        }
        to = std::max(to, at + kLineBytes);
    }
    file.willNeed(from, to);
}

// Runs work(k) for k in [0, count), each on a thread of its own but the first.
template <typename Work>
void onThreads(size_t count, Work work) {
    std::vector<HelperThread> helpers;
    helpers.reserve(count);  // no allocation between starting threads and joining them
    for (size_t k = 1; k < count; ++k) helpers.push_back(startHelper([&work, k] { work(k); }));
    work(0);
    for (HelperThread& t : helpers)
        if (t.joinable()) t.join();
}

// The copy of the list's names, made once for this list on the scan's
// threads (in `parts`) and kept for the searches after this one; one that
// cannot be written (a full disk) still serves this search. Nothing when
// stopped.
NameCache makeNameCopy(const MappedFile& file, const char16_t* data, const std::vector<Part>& parts,
                       const NameCacheUse& cache, const std::atomic<bool>& stop) {
    std::vector<std::vector<NameCache::Part>> read(parts.size());
    const size_t step = std::max<size_t>(cache.readUnits, 1);
    onThreads(parts.size(), [&](size_t k) {
        for (size_t at = parts[k].from; at < parts[k].to && !stop.load(std::memory_order_relaxed);) {
            const size_t end =
                std::min(parts[k].to, findLineEnd(data, std::min(parts[k].to, at + step), parts[k].to) + 1);
            read[k].push_back(NameCache::readPart(data, at, end));
            file.release(2 * at, 2 * end);
            at = end;
        }
    });
    if (stop.load(std::memory_order_relaxed)) return NameCache();
    std::vector<NameCache::Part> all;
    for (auto& r : read)
        for (NameCache::Part& p : r) all.push_back(std::move(p));
    NameCache names;
    if (!NameCache::save(cache.path, file.identity(), all) || !NameCache::load(cache.path, file.identity(), names))
        names = NameCache::join(std::move(all));
    return names;
}

// The lines to test that make a thread's work: fewer than twice this many
// are tested on one thread.
constexpr size_t kLinesPerThread = 20000;

}  // namespace

void scanEntryList(const std::shared_ptr<const MappedFile>& file, const SearchRequest& request,
                   const FolderTable& folders, const std::atomic<bool>& stop, EntryListScan& out,
                   const NameCacheUse& cache) {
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
    const auto givePickers = [&](std::vector<Part>& toScan) {
        if (request.PickLines)
            for (Part& p : toScan) p.picker = request.PickLines(out.layout, folders);
    };
    std::shared_ptr<const NameCache> names;
    if (!cache.path.empty() && bytes.size() >= cache.fromBytes && !filter.requiredRuns().empty()) {
        if (cache.kept != nullptr && *cache.kept && (*cache.kept)->usable()) {
            names = *cache.kept;
        } else {
            auto loaded = std::make_shared<NameCache>();
            if (!NameCache::load(cache.path, file->identity(), *loaded) && NameCache::prepareFolder(cache.path))
                *loaded = makeNameCopy(*file, data, parts, cache, stop);
            if (cache.kept != nullptr && loaded->usable()) *cache.kept = loaded;
            names = std::move(loaded);
        }
    }
    if (names && names->usable()) {
        NameCache::Cuts cuts = cache.cuts;
        cuts.givePagesBack = cache.givePagesBack;
        std::vector<uint32_t> lines = names->linesHolding(filter.requiredRuns(), cuts);
        // A damaged copy may name a line twice or out of order: only lines
        // after the last one count, so no row comes twice or out of place.
        size_t kept = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (kept == 0 || lines[i] > lines[kept - 1]) lines[kept++] = lines[i];
        lines.resize(kept);
        if (!stop.load(std::memory_order_relaxed)) fetchLines(*file, lines, stop);
        const size_t threads = std::clamp<size_t>(lines.size() / kLinesPerThread, 1, count);
        parts = std::vector<Part>(threads);
        for (size_t k = 0; k < threads; ++k) {
            parts[k].from = lines.size() * k / threads;
            parts[k].to = lines.size() * (k + 1) / threads;
        }
        givePickers(parts);
        onThreads(threads,
                  [&](size_t k) {
                      testLines(*file, data, body, units, lines, parts[k], filter, folders, stop, cache.givePagesBack);
                  });
    } else {
        givePickers(parts);
        onThreads(count, [&](size_t k) {
            scanPart(*file, data, parts[k], filter, skipping, folders, stop, cache.givePagesBack);
        });
    }

    for (Part& p : parts) {
        if (p.picker) p.picker->takeKept(p.matches);
        out.matches.append(std::move(p.matches));
        out.withoutFolder += p.withoutFolder;
    }
    // Held only where a line lies in it: found nothing, or only lines a
    // picker copied, a search leaves a list replaced since free to go.
    bool viewed = false;
    for (const Part& p : parts) viewed = viewed || p.viewed;
    if (viewed) out.matches.keep(file);
}

}  // namespace mrv
