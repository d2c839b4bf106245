#include "indexing/FolderTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <unordered_map>

#include "core/LineScan.h"
#include "indexing/IndexEntry.h"

namespace mrv {

void appendFolderLine(Text& out, int64_t number, TextView path) {
    appendFolderNumber(out, number);
    out.push_back(u'/');
    out.append(path);
}

bool splitFolderLine(TextView line, FolderLineFields& out) {
    size_t slash = line.find(u'/');
    if (slash == TextView::npos) return false;
    out.number = line.substr(0, slash);
    out.path = line.substr(slash + 1);
    return true;
}

namespace {

// Lookups answered from a mapped table's text before its lines are found:
// past this many, finding them once costs less.
constexpr uint32_t kTextLookups = 4096;

bool isBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// The number at the start of a line, up to its "/"; false when the line
// does not start with digits and "/".
bool numberAtLine(const char16_t* text, size_t units, size_t at, int64_t& value, size_t& length) {
    value = 0;
    size_t k = at;
    while (k < units && k - at < 18 && text[k] >= u'0' && text[k] <= u'9') value = value * 10 + (text[k++] - u'0');
    if (k == at || k >= units || text[k] != u'/') return false;
    length = k - at;
    return true;
}

size_t lineStartBefore(const char16_t* text, size_t floor, size_t at) {
    while (at > floor && !isBreak(text[at - 1])) --at;
    return at;
}

size_t skipBreaks(const char16_t* text, size_t end, size_t at) {
    while (at < end && isBreak(text[at])) ++at;
    return at;
}

// The first and the last line of a mapped table, where a lookup in its
// text starts.
struct TextBounds {
    bool usable = false;  // both lines start with a number and "/"
    size_t firstAt = 0, lastAt = 0;
    int64_t firstValue = 0, lastValue = 0;
};

TextBounds textBounds(const char16_t* text, size_t units) {
    TextBounds b;
    size_t length = 0;
    b.firstAt = skipBreaks(text, units, 1);  // after the mark
    if (b.firstAt >= units || !numberAtLine(text, units, b.firstAt, b.firstValue, length)) return b;
    size_t end = units;
    while (end > b.firstAt && isBreak(text[end - 1])) --end;
    b.lastAt = lineStartBefore(text, b.firstAt, end);
    b.usable = numberAtLine(text, units, b.lastAt, b.lastValue, length);
    return b;
}

// The folder of `number` looked for in the text by its value, as in a
// sorted list: probes by interpolation (folder numbers are dense, so a few
// do), by halving where interpolation gains little. True only when the line
// holding exactly that number text was found; false when the text cannot
// tell.
bool lookupInText(const char16_t* text, size_t units, const TextBounds& bounds, TextView number, TextView& path) {
    if (!bounds.usable || number.empty() || number.size() > 18) return false;
    int64_t target = 0;
    for (const char16_t c : number) {
        if (c < u'0' || c > u'9') return false;
        target = target * 10 + (c - u'0');
    }
    const auto foundAt = [&](size_t at, size_t length) {
        if (TextView(text + at, length) != number) return false;
        const size_t from = at + length + 1;
        path = TextView(text + from, findLineEnd(text, from, units) - from);
        return true;
    };
    size_t length = 0;
    if (bounds.firstValue == target) return numberAtLine(text, units, bounds.firstAt, target, length) &&
                                            foundAt(bounds.firstAt, length);
    if (bounds.lastValue == target) return numberAtLine(text, units, bounds.lastAt, target, length) &&
                                           foundAt(bounds.lastAt, length);
    if (target < bounds.firstValue || target > bounds.lastValue || bounds.lastAt <= bounds.firstAt) return false;
    // Line starts in (lo, hi) may hold the target; loValue < target < hiValue.
    size_t lo = bounds.firstAt, hi = bounds.lastAt;
    int64_t loValue = bounds.firstValue, hiValue = bounds.lastValue;
    bool halve = false;
    for (int step = 0; step < 128; ++step) {
        if (hi - lo < 2) return false;
        const size_t span = hi - lo;
        size_t probe = lo + span / 2;
        if (!halve && hiValue > loValue) {
            // Aimed a little early: the probe goes forward to a line start.
            const double share = static_cast<double>(target - loValue) / static_cast<double>(hiValue - loValue);
            const double guess = static_cast<double>(span) * share - 64.0;
            probe = lo + static_cast<size_t>(std::max(guess, 1.0));
        }
        probe = std::clamp(probe, lo + 1, hi - 1);
        const size_t at = skipBreaks(text, hi, findLineEnd(text, probe, hi));
        if (at >= hi) {
            hi = probe;  // no line starts in [probe, hi); hiValue still bounds the rest
            halve = !halve;
            continue;
        }
        int64_t value = 0;
        if (!numberAtLine(text, units, at, value, length)) return false;
        if (value == target) return foundAt(at, length);
        if (value < target) {
            lo = at;
            loValue = value;
        } else {
            hi = at;
            hiValue = value;
        }
        // Interpolation again while it cuts the span well, else one halving.
        halve = !halve && hi - lo > span / 4;
    }
    return false;
}

}  // namespace

struct FolderTable::Body {
    std::shared_ptr<const MappedFile> file;  // a mapped table's text
    const char16_t* fileText = nullptr;
    size_t fileUnits = 0;
    Text owned;  // the text of a table built line by line

    const char16_t* base() const { return file ? fileText : owned.data(); }

    // Made on first need, under the lock (lookups may come from any thread).
    std::mutex lock;
    std::atomic<bool> linesReady{false};
    std::vector<Line> lines;
    // Tables this system writes hold number k on line k: lookups then need
    // no map. Any other table gets the map on its first lookup.
    bool canonical = true;
    std::atomic<bool> mapReady{false};
    std::unordered_map<TextView, size_t> byNumber;
    std::atomic<uint32_t> textLookups{0};
    TextBounds bounds;  // of a mapped table
};

void FolderTable::addSpan(std::vector<Line>& lines, bool& canonical, const char16_t* base, uint64_t at,
                          TextView line) {
    const size_t slash = line.find(u'/');
    lines.push_back({at, static_cast<uint32_t>(slash), static_cast<uint32_t>(line.size() - slash - 1)});
    if (canonical && TextView(base + at, slash) != folderNumberText(static_cast<int64_t>(lines.size() - 1)))
        canonical = false;
}

void FolderTable::clear() { body_.reset(); }

bool FolderTable::addLine(TextView line) {
    FolderLineFields f;
    if (!splitFolderLine(line, f)) return false;
    add(f.number, f.path);
    return true;
}

FolderTable::Body& FolderTable::ownBody() {
    if (!body_) {
        body_ = std::make_shared<Body>();
        body_->linesReady = true;
    } else if (body_->file || body_.use_count() > 1) {
        // Lines added to a mapped table, or to a copy, go behind a copy of its text.
        const std::vector<Line>& from = lines();
        auto copy = std::make_shared<Body>();
        const size_t used = from.empty() ? 0 : from.back().at + from.back().numberLength + 1 + from.back().pathLength;
        copy->owned.assign(body_->base(), body_->base() + used);
        copy->lines = from;
        copy->canonical = body_->canonical;
        copy->linesReady = true;
        body_ = std::move(copy);
    }
    return *body_;
}

void FolderTable::add(TextView number, TextView path) {
    Body& b = ownBody();
    const uint64_t at = b.owned.size();
    b.owned.append(number);
    b.owned.push_back(u'/');
    b.owned.append(path);
    addSpan(b.lines, b.canonical, b.owned.data(), at, TextView(b.owned.data() + at, number.size() + 1 + path.size()));
    b.byNumber.clear();
    b.mapReady = false;
}

const char16_t* FolderTable::base() const { return body_ ? body_->base() : nullptr; }

bool FolderTable::linesFound() const { return !body_ || body_->linesReady.load(std::memory_order_acquire); }

const std::vector<FolderTable::Line>& FolderTable::lines() const {
    static const std::vector<Line> none;
    if (!body_) return none;
    Body& b = *body_;
    if (!b.linesReady.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(b.lock);
        if (!b.linesReady.load(std::memory_order_relaxed)) {
            // The file's own bytes are the text: lines between CR and LF.
            const char16_t* text = b.fileText;
            b.lines.reserve(b.fileUnits / 48);  // the usual folder line is longer than that
            for (size_t at = 1; at < b.fileUnits;) {
                const size_t end = findLineEnd(text, at, b.fileUnits);
                const TextView line(text + at, end - at);
                if (line.find(u'/') != TextView::npos) addSpan(b.lines, b.canonical, text, at, line);
                at = end + 1;
            }
            b.linesReady.store(true, std::memory_order_release);
        }
    }
    return b.lines;
}

size_t FolderTable::indexOf(TextView numberText) const {
    const std::vector<Line>& ls = lines();
    if (!body_) return npos;
    Body& b = *body_;
    if (b.canonical) {
        // Line k holds exactly folderNumberText(k), so the number's value is
        // its line, and no two lines share a text.
        int64_t k = 0;
        if (!parseInt64(numberText, k) || k < 0 || static_cast<uint64_t>(k) >= ls.size()) return npos;
        return numberAt(static_cast<size_t>(k)) == numberText ? static_cast<size_t>(k) : npos;
    }
    if (!b.mapReady.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(b.lock);
        if (!b.mapReady.load(std::memory_order_relaxed)) {
            b.byNumber.reserve(ls.size());
            for (size_t i = 0; i < ls.size(); ++i) b.byNumber.emplace(numberAt(i), i);  // first wins
            b.mapReady.store(true, std::memory_order_release);
        }
    }
    const auto it = b.byNumber.find(numberText);
    return it == b.byNumber.end() ? npos : it->second;
}

bool FolderTable::find(TextView numberText, TextView& path) const {
    if (!body_) return false;
    Body& b = *body_;
    if (b.file && !b.linesReady.load(std::memory_order_acquire) &&
        b.textLookups.fetch_add(1, std::memory_order_relaxed) < kTextLookups &&
        lookupInText(b.fileText, b.fileUnits, b.bounds, numberText, path))
        return true;
    const size_t i = indexOf(numberText);
    if (i == npos) return false;
    path = pathAt(i);
    return true;
}

FolderTable folderTableFromLines(const Lines& lines) {
    FolderTable table;
    for (const Text& line : lines) table.addLine(line);
    return table;
}

Status readFolderTable(const std::string& path, FolderTable& table) {
    table.clear();
    // The tables read lately stay, with the lines found in them: the window
    // searches the same databases again and again, and finding the lines of
    // a 12 MB table took a core some 2 ms each time. A table whose file has
    // changed since (an index run puts a new file in its place) is read
    // again; the oldest goes when more are kept than a catalogue searched
    // together usually holds.
    static std::mutex keptLock;
    static std::vector<std::pair<std::string, std::shared_ptr<FolderTable::Body>>> kept;  // newest last
    constexpr size_t kKeptTables = 16;
    MappedFile::Identity now;
    if (MappedFile::identityOf(path, now)) {
        std::lock_guard<std::mutex> g(keptLock);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->first != path) continue;
            if (it->second->file->identity() == now) {
                table.body_ = it->second;
                std::rotate(it, it + 1, kept.end());
                return Status::success();
            }
            kept.erase(it);
            break;
        }
    }
    std::shared_ptr<const MappedFile> file;
    Status s = MappedFile::open(path, file, MappedFile::Access::Random);
    if (!s) return s;
    const std::string_view bytes = file->bytes();
    if (std::endian::native != std::endian::little || bytes.size() % 2 != 0 || !bytes.starts_with("\xFF\xFE")) {
        table = folderTableFromLines(decodeTextLines(bytes));
        return s;
    }
    // The lines are found on first need (see the class).
    auto body = std::make_shared<FolderTable::Body>();
    body->fileText = reinterpret_cast<const char16_t*>(bytes.data());
    body->fileUnits = bytes.size() / 2;
    body->bounds = textBounds(body->fileText, body->fileUnits);
    body->file = std::move(file);
    table.body_ = body;
    std::lock_guard<std::mutex> g(keptLock);
    // Tables deleted or replaced since go too: a kept mapping would hold a
    // deleted database's disk space.
    std::erase_if(kept, [&path](const auto& k) {
        MappedFile::Identity id;
        return k.first == path || !MappedFile::identityOf(k.first, id) || !(id == k.second->file->identity());
    });
    if (kept.size() >= kKeptTables) kept.erase(kept.begin());
    kept.emplace_back(path, std::move(body));
    return s;
}

}  // namespace mrv
