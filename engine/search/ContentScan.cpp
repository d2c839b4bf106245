#include "search/ContentScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mrv {
namespace {

// ---------------------------------------------------------------------------
// Character tables, built once.

struct ScanTables {
    std::array<unsigned char, 256> ansiLower{};  // Windows-1252 lower-case
    std::array<bool, 256> ansiWord{};            // Windows-1252 alphanumeric
    std::array<char16_t, 65536> uniLower{};      // Unicode simple lower-case
    std::array<bool, 65536> uniWord{};           // Unicode alphanumeric
    std::array<bool, 65536> fallbackWord{};      // word characters of the fallback
    // The units that lower-case to a given unit: foldedFrom[foldStart[u] ..
    // foldStart[u + 1]) (every unit that is its own lower case counts itself).
    std::array<uint32_t, 65537> foldStart{};
    std::array<char16_t, 65536> foldedFrom{};
};

bool isFallbackDelimiter(unsigned c)
{
    return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96
           || (c >= 123 && c <= 126);
}

const ScanTables& tables()
{
    static const ScanTables* built = [] {
        auto* t = new ScanTables;
        for (unsigned c = 0; c < 65536; ++c) {
            const auto u = static_cast<char16_t>(c);
            t->uniLower[c] = lowerChar(u);
            t->uniWord[c] = isAlnumChar(u);
            t->fallbackWord[c] = !isFallbackDelimiter(c);
        }
        for (unsigned c = 0; c < 65536; ++c) ++t->foldStart[t->uniLower[c] + 1u];
        for (unsigned u = 0; u < 65536; ++u) t->foldStart[u + 1] += t->foldStart[u];
        std::vector<uint32_t> fill(65536, 0);
        for (unsigned c = 0; c < 65536; ++c) {
            const char16_t target = t->uniLower[c];
            t->foldedFrom[t->foldStart[target] + fill[target]++] = static_cast<char16_t>(c);
        }
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const Text u = fromWindows1252(std::string_view(&byte, 1));
            t->ansiLower[b] = static_cast<unsigned char>(b);
            t->ansiWord[b] = false;
            if (u.size() != 1) continue;
            t->ansiWord[b] = isAlnumChar(u[0]);
            const char16_t lower = lowerChar(u[0]);
            if (lower == u[0]) continue;
            const std::string back = toWindows1252(Text(1, lower));
            // A lower-case letter the code page lacks leaves the byte as it is.
            if (back.size() == 1 && back[0] != '?')
                t->ansiLower[b] = static_cast<unsigned char>(back[0]);
        }
        return t;
    }();
    return *built;
}

// ---------------------------------------------------------------------------
// How one phrase is looked for in one kind of element stream.

struct StreamPlan {
    int width = 1;                                // bytes per element: 1 or 2
    bool bigEndian = false;                       // width 2 only
    const unsigned char* lower8 = nullptr;        // width 1; null: case kept
    const char16_t* lower16 = nullptr;            // width 2; null: case kept
    const bool* word = nullptr;                   // null: Whole Word off
    std::vector<uint16_t> pattern;                // folded phrase elements
    // Where to look first: (byte index within an element, byte value) of every
    // raw element that folds to the first pattern element. memchr on these
    // bytes skips the text between candidates at memory speed.
    std::vector<std::pair<int, unsigned char>> anchors;
};

uint16_t foldUnit(const StreamPlan& plan, uint16_t raw)
{
    if (plan.width == 1) return plan.lower8 ? plan.lower8[raw] : raw;
    return plan.lower16 ? plan.lower16[raw] : raw;
}

void addAnchors(StreamPlan& plan)
{
    if (plan.pattern.empty()) return;
    const uint16_t first = plan.pattern[0];
    auto add = [&](int k, unsigned char b) {
        for (const auto& a : plan.anchors)
            if (a.first == k && a.second == b) return;
        plan.anchors.emplace_back(k, b);
    };
    if (plan.width == 1) {
        for (unsigned raw = 0; raw < 256; ++raw)
            if (foldUnit(plan, static_cast<uint16_t>(raw)) == first) add(0, static_cast<unsigned char>(raw));
        return;
    }
    std::vector<uint16_t> raws;
    if (plan.lower16) {
        const ScanTables& t = tables();
        for (uint32_t k = t.foldStart[first]; k < t.foldStart[first + 1u]; ++k) raws.push_back(t.foldedFrom[k]);
    } else {
        raws.push_back(first);
    }
    for (const uint16_t raw : raws) {
        const unsigned char lo = raw & 0xFF, hi = raw >> 8;
        const unsigned char mem0 = plan.bigEndian ? hi : lo;
        const unsigned char mem1 = plan.bigEndian ? lo : hi;
        // A zero byte is everywhere in UTF-16 text: anchor on the other one.
        if (mem0 == 0 && mem1 != 0) add(1, mem1);
        else add(0, mem0);
    }
}

StreamPlan makePlan8(TextView phrase, ContentOptions options)
{
    const ScanTables& t = tables();
    StreamPlan plan;
    plan.width = 1;
    plan.lower8 = options.caseSensitive ? nullptr : t.ansiLower.data();
    plan.word = options.wholeWord ? t.ansiWord.data() : nullptr;
    for (char c : toWindows1252(phrase))
        plan.pattern.push_back(foldUnit(plan, static_cast<unsigned char>(c)));
    addAnchors(plan);
    return plan;
}

StreamPlan makePlan16(TextView phrase, ContentOptions options, bool bigEndian,
                      const bool* wordTable)
{
    const ScanTables& t = tables();
    StreamPlan plan;
    plan.width = 2;
    plan.bigEndian = bigEndian;
    plan.lower16 = options.caseSensitive ? nullptr : t.uniLower.data();
    plan.word = options.wholeWord ? wordTable : nullptr;
    for (char16_t c : phrase) plan.pattern.push_back(foldUnit(plan, c));
    addAnchors(plan);
    return plan;
}

// ---------------------------------------------------------------------------
// The one match test, matchAt(), for the whole text in memory and for the
// streamed blocks alike; each finds its candidates by the plan's anchors.

// Element i of a stream of the plan's kind.
inline uint16_t elementAt(const StreamPlan& plan, const unsigned char* data, std::size_t i)
{
    if (plan.width == 1) return data[i];
    const unsigned char a = data[2 * i], b = data[2 * i + 1];
    return plan.bigEndian ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
}

// Does the phrase stand at element p of the n elements in `data`? Element 0
// has no left neighbour: it is the start of the text, or (in a stream) the
// kept neighbour that is never a candidate itself; past element n-1 the file
// ends.
inline bool matchAt(const StreamPlan& plan, const unsigned char* data, std::size_t n, std::size_t p)
{
    const std::size_t len = plan.pattern.size();
    for (std::size_t j = 0; j < len; ++j)
        if (foldUnit(plan, elementAt(plan, data, p + j)) != plan.pattern[j]) return false;
    if (plan.word) {
        if (p > 0 && plan.word[elementAt(plan, data, p - 1)]) return false;
        if (p + len < n && plan.word[elementAt(plan, data, p + len)]) return false;
    }
    return true;
}

// Where the next byte of `bytes` (1 to 4 of them) stands in data[from, to),
// or `to`. Sixteen bytes at a time where SSE2 is there: one pass finds "p"
// and "P" alike, where memchr would need two.
std::size_t findAnyByte(const unsigned char* data, std::size_t from, std::size_t to, const unsigned char* bytes,
                        std::size_t count) {
    std::size_t k = from;
#ifdef __SSE2__
    __m128i want[4];
    for (std::size_t b = 0; b < 4; ++b) want[b] = _mm_set1_epi8(static_cast<char>(bytes[b < count ? b : 0]));
    for (; k + 16 <= to; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
        __m128i hit = _mm_cmpeq_epi8(v, want[0]);
        for (std::size_t b = 1; b < count; ++b) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, want[b]));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; k < to; ++k)
        for (std::size_t b = 0; b < count; ++b)
            if (data[k] == bytes[b]) return k;
    return to;
}

// One phrase looked for in a whole text held in memory, in place. The anchor
// bytes of one byte offset are looked for together.
bool foundInWhole(const StreamPlan& plan, const unsigned char* data, std::size_t bytes) {
    const std::size_t w = static_cast<std::size_t>(plan.width);
    const std::size_t n = bytes / w;
    const std::size_t len = plan.pattern.size();
    if (len == 0) return true;
    if (n < len) return false;
    const std::size_t last = n - len;
    for (int k = 0; k < static_cast<int>(w); ++k) {
        unsigned char bytesAt[4];
        std::size_t count = 0;
        bool more = false;
        std::size_t done = 0;
        for (const auto& [ak, byte] : plan.anchors) {
            if (ak != k) continue;
            if (count < 4) bytesAt[count++] = byte;
            else more = true;
        }
        // More than four: in fours, one pass each.
        std::vector<unsigned char> all;
        if (more)
            for (const auto& [ak, byte] : plan.anchors)
                if (ak == k) all.push_back(byte);
        while (count > 0) {
            std::size_t from = static_cast<std::size_t>(k);
            const std::size_t to = last * w + static_cast<std::size_t>(k) + 1;
            while (from < to) {
                const std::size_t h = findAnyByte(data, from, to, bytesAt, count);
                if (h >= to) break;
                from = h + 1;
                if ((h - static_cast<std::size_t>(k)) % w != 0) continue;
                if (matchAt(plan, data, n, (h - static_cast<std::size_t>(k)) / w)) return true;
            }
            if (!more) break;
            done += count;
            count = std::min<std::size_t>(4, all.size() - done);
            for (std::size_t b = 0; b < count; ++b) bytesAt[b] = all[done + b];
        }
    }
    return false;
}

// One phrase looked for in one element stream, fed block by block. The buffer
// holds the unscanned tail of the previous block (at most phrase length + 1
// elements: the candidates whose end or right neighbour was not known yet,
// plus one element as the left neighbour) followed by the new block.
class PhraseStream {
public:
    PhraseStream(const StreamPlan& plan, std::size_t blockBytes) : plan_(&plan)
    {
        buf_.reserve(blockBytes + (plan.pattern.size() + 2) * 2 + 8);
    }

    bool found() const { return found_; }

    void feed(const unsigned char* data, std::size_t len)
    {
        if (found_ || len == 0) return;
        buf_.insert(buf_.end(), data, data + len);
        scan(false);
    }

    void finish()
    {
        if (!found_) scan(true);
    }

private:
    void scan(bool atEnd)
    {
        const std::size_t w = static_cast<std::size_t>(plan_->width);
        const std::size_t n = buf_.size() / w;  // a trailing odd byte waits (or is ignored at the end)
        const std::size_t len = plan_->pattern.size();
        if (len == 0) {
            found_ = true;
            return;
        }
        // Last candidate position whose outcome is known now: at the end every
        // one; before it, the right neighbour must be in the buffer too. Past
        // the first block, element 0 is only the kept left neighbour. One
        // memchr per anchor byte: over blocks, where the fallback runs too,
        // it measured faster than the one pass of the whole-text search.
        const std::size_t need = atEnd || !plan_->word ? len : len + 1;
        const std::size_t first = start_ == 0 ? 0 : 1;
        if (n >= need && n - need >= first) {
            const std::size_t last = n - need;
            for (const auto& [k, byte] : plan_->anchors) {
                const unsigned char* base = buf_.data();
                std::size_t from = first * w + k;
                const std::size_t to = last * w + k + 1;  // exclusive
                while (from < to) {
                    const void* hit = std::memchr(base + from, byte, to - from);
                    if (!hit) break;
                    const auto h = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - base);
                    from = h + 1;
                    if ((h - k) % w != 0) continue;
                    if (matchAt(*plan_, base, n, (h - k) / w)) {
                        found_ = true;
                        return;
                    }
                }
            }
        }
        if (atEnd) return;
        // Keep what the next block may still complete, and one element before it.
        if (n > len + 1) {
            const std::size_t drop = n - len - 1;
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(drop * w));
            start_ += drop;
        }
    }

    const StreamPlan* plan_;
    std::vector<unsigned char> buf_;
    uint64_t start_ = 0;  // element index of buf_[0] in the scanned text
    bool found_ = false;
};

// UTF-8 bytes to UTF-16LE bytes, block by block; an incomplete sequence at the
// end of a block waits for the next. Invalid bytes become U+FFFD, one each.
class Utf8Decoder {
public:
    void decode(const unsigned char* data, std::size_t len, std::vector<unsigned char>& out, bool atEnd)
    {
        out.clear();
        pending_.insert(pending_.end(), data, data + len);
        std::size_t i = 0;
        const std::size_t n = pending_.size();
        while (i < n) {
            const unsigned char c = pending_[i];
            int more;
            uint32_t cp;
            if (c < 0x80) { put(out, c); ++i; continue; }
            if (c >= 0xC2 && c <= 0xDF) { more = 1; cp = c & 0x1F; }
            else if (c >= 0xE0 && c <= 0xEF) { more = 2; cp = c & 0x0F; }
            else if (c >= 0xF0 && c <= 0xF4) { more = 3; cp = c & 0x07; }
            else { put(out, 0xFFFD); ++i; continue; }
            if (i + more >= n && !atEnd) {
                // Possibly cut by the block end: wait unless already invalid.
                bool valid = true;
                for (std::size_t k = i + 1; k < n; ++k)
                    if ((pending_[k] & 0xC0) != 0x80) valid = false;
                if (valid) break;
            }
            bool ok = i + more < n;
            for (int k = 1; ok && k <= more; ++k) {
                const unsigned char t = pending_[i + k];
                if ((t & 0xC0) != 0x80) ok = false;
                else cp = cp << 6 | (t & 0x3F);
            }
            if (ok && ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))
                       || (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
            if (!ok) { put(out, 0xFFFD); ++i; continue; }
            if (cp >= 0x10000) {
                cp -= 0x10000;
                put(out, 0xD800 + (cp >> 10));
                put(out, 0xDC00 + (cp & 0x3FF));
            } else {
                put(out, cp);
            }
            i += static_cast<std::size_t>(more) + 1;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }

private:
    static void put(std::vector<unsigned char>& out, uint32_t unit)
    {
        out.push_back(static_cast<unsigned char>(unit & 0xFF));
        out.push_back(static_cast<unsigned char>(unit >> 8 & 0xFF));
    }
    std::vector<unsigned char> pending_;
};

enum class Encoding { Ansi, Utf16LE, Utf16BE, Utf8 };

// The primary scan's encoding, by the byte-order mark at the start of the
// file, and the mark's length (skipped by the primary scan only).
struct Sniffed {
    Encoding encoding = Encoding::Ansi;
    std::size_t markBytes = 0;
    // The fallback reads the same units as the primary scan of a UTF-16LE
    // file, with fewer delimiters, so it could add nothing there.
    bool useFallback() const { return encoding != Encoding::Utf16LE; }
};

Sniffed sniff(const unsigned char* bytes, std::size_t size)
{
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return {Encoding::Utf16LE, 2};
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return {Encoding::Utf16BE, 2};
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return {Encoding::Utf8, 3};
    return {};
}

struct PreparedPhrase {
    Text text;
    StreamPlan ansi, le, be, fallback;
    // Every unit the fallback could start a match with has a zero byte.
    bool fallbackNeedsZero = false;
};

// The primary scan's plan: UTF-8 is decoded to UTF-16LE units first.
const StreamPlan& planFor(const PreparedPhrase& phrase, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Ansi: return phrase.ansi;
    case Encoding::Utf16BE: return phrase.be;
    case Encoding::Utf16LE:
    case Encoding::Utf8: break;
    }
    return phrase.le;
}

}  // namespace

// ---------------------------------------------------------------------------

struct ContentMatcher::Impl {
    ContentQuery query;
    ContentOptions options;
    std::vector<PreparedPhrase> phrases;                // distinct phrases
    std::vector<std::vector<std::size_t>> groupPhrases; // per group: indexes into phrases
};

ContentMatcher::ContentMatcher(const ContentQuery& query, ContentOptions options)
    : impl_(std::make_unique<Impl>())
{
    const ScanTables& t = tables();
    impl_->query = query;
    impl_->options = options;
    for (const auto& group : query.groups) {
        std::vector<std::size_t> slots;
        for (const Text& phrase : group) {
            std::size_t slot = 0;
            while (slot < impl_->phrases.size() && impl_->phrases[slot].text != phrase) ++slot;
            if (slot == impl_->phrases.size()) {
                PreparedPhrase p;
                p.text = phrase;
                p.ansi = makePlan8(phrase, options);
                p.le = makePlan16(phrase, options, false, t.uniWord.data());
                p.be = makePlan16(phrase, options, true, t.uniWord.data());
                p.fallback = makePlan16(phrase, options, false, t.fallbackWord.data());
                p.fallbackNeedsZero = !p.fallback.pattern.empty();
                if (p.fallbackNeedsZero) {
                    const uint16_t first = p.fallback.pattern[0];
                    const auto hasZero = [](uint16_t raw) { return (raw & 0xFF) == 0 || (raw >> 8) == 0; };
                    if (options.caseSensitive) {
                        p.fallbackNeedsZero = hasZero(first);
                    } else {
                        for (uint32_t k = t.foldStart[first]; k < t.foldStart[first + 1u]; ++k)
                            p.fallbackNeedsZero = p.fallbackNeedsZero && hasZero(t.foldedFrom[k]);
                    }
                }
                impl_->phrases.push_back(std::move(p));
            }
            slots.push_back(slot);
        }
        impl_->groupPhrases.push_back(std::move(slots));
    }
}

ContentMatcher::~ContentMatcher() = default;
ContentMatcher::ContentMatcher(ContentMatcher&&) noexcept = default;
ContentMatcher& ContentMatcher::operator=(ContentMatcher&&) noexcept = default;

const ContentQuery& ContentMatcher::query() const { return impl_->query; }

int ContentMatcher::testSource(const ByteSource& source, std::size_t blockBytes) const
{
    const Impl& m = *impl_;
    const std::size_t count = m.phrases.size();
    std::vector<bool> found(count, false);

    // The first group whose phrases are all found so far; `settled` once no
    // earlier group can still complete (only group 0 settles before the end).
    auto decide = [&](bool atEnd, bool& settled) {
        for (std::size_t g = 0; g < m.groupPhrases.size(); ++g) {
            bool all = true;
            for (std::size_t slot : m.groupPhrases[g])
                if (!found[slot]) { all = false; break; }
            if (all) {
                settled = atEnd || g == 0;
                return static_cast<int>(g);
            }
            if (!atEnd) {
                settled = false;
                return -1;
            }
        }
        settled = true;
        return -1;
    };

    bool settled = false;
    int verdict = decide(false, settled);
    if (settled) return verdict;

    // The first block must hold the longest mark.
    std::vector<unsigned char> block(std::max<std::size_t>(blockBytes, 3));
    auto fill = [&](std::size_t& got) {
        // Whole blocks: a short read from a pipe or a slow disk is not the end.
        got = 0;
        while (got < block.size()) {
            const std::size_t r = source(block.data() + got, block.size() - got);
            if (r == 0) break;
            got += r;
        }
    };

    std::size_t got = 0;
    fill(got);
    if (got == 0) return decide(true, settled);

    const Sniffed sniffed = sniff(block.data(), got);
    const bool useFallback = sniffed.useFallback();
    std::vector<PhraseStream> primary, fallback;
    primary.reserve(count);
    fallback.reserve(count);
    for (const PreparedPhrase& p : m.phrases) {
        primary.emplace_back(planFor(p, sniffed.encoding), block.size());
        fallback.emplace_back(p.fallback, block.size());
    }

    Utf8Decoder utf8;
    std::vector<unsigned char> decoded;
    std::size_t skip = sniffed.markBytes;
    while (true) {
        // A short block is the last; so is an empty one after a full block
        // (it still finishes the scans and flushes the decoder).
        const bool atEnd = got < block.size();
        const unsigned char* data = block.data() + skip;
        std::size_t len = got - skip;
        skip = 0;
        if (sniffed.encoding == Encoding::Utf8) {
            utf8.decode(data, len, decoded, atEnd);
            data = decoded.data();
            len = decoded.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (found[i]) continue;
            primary[i].feed(data, len);
            if (atEnd) primary[i].finish();
            if (useFallback && !primary[i].found()) {
                fallback[i].feed(block.data(), got);
                if (atEnd) fallback[i].finish();
            }
            found[i] = primary[i].found() || (useFallback && fallback[i].found());
        }
        verdict = decide(atEnd, settled);
        if (atEnd || settled) return verdict;
        fill(got);
    }
}

int ContentMatcher::testBytes(std::string_view text) const
{
    const Impl& m = *impl_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const Sniffed sniffed = sniff(bytes, size);
    const unsigned char* primaryData = bytes + sniffed.markBytes;
    std::size_t primaryLength = size - sniffed.markBytes;
    // Decoded once for all phrases; kept per thread, so a search reading
    // thousands of files allocates nothing per file.
    static thread_local std::vector<unsigned char> decoded;
    if (sniffed.encoding == Encoding::Utf8) {
        Utf8Decoder utf8;
        utf8.decode(primaryData, primaryLength, decoded, true);
        primaryData = decoded.data();
        primaryLength = decoded.size();
    }
    // The fallback reads the bytes as UTF-16LE units; where every unit that
    // could start a phrase has a zero byte and the text has none (plain text
    // in one byte per character) it can find nothing.
    const bool useFallback = sniffed.useFallback();
    const bool textHasZero = useFallback && std::memchr(bytes, 0, size) != nullptr;

    std::vector<bool> found(m.phrases.size(), false);
    auto foundPhrase = [&](std::size_t i) {
        const PreparedPhrase& p = m.phrases[i];
        if (foundInWhole(planFor(p, sniffed.encoding), primaryData, primaryLength)) return true;
        if (!useFallback || (!textHasZero && p.fallbackNeedsZero)) return false;
        return foundInWhole(p.fallback, bytes, size);
    };
    for (std::size_t g = 0; g < m.groupPhrases.size(); ++g) {
        bool all = true;
        for (std::size_t slot : m.groupPhrases[g]) {
            if (!found[slot]) found[slot] = foundPhrase(slot);
            if (!found[slot]) {
                all = false;
                break;
            }
        }
        if (all) return static_cast<int>(g);
    }
    return -1;
}

int ContentMatcher::testFile(const std::string& fsPath, const std::atomic<bool>* cancel) const
{
    // An empty first group accepts without the file being read.
    if (!impl_->groupPhrases.empty() && impl_->groupPhrases[0].empty()) return 0;
    // Non-blocking, and only regular files: a FIFO or a device listed in an
    // index must not hang or flood the search.
    int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Nothing can be found in it; only an empty group still accepts.
        for (std::size_t g = 0; g < impl_->groupPhrases.size(); ++g)
            if (impl_->groupPhrases[g].empty()) return static_cast<int>(g);
        return -1;
    }
    if (cancel && cancel->load(std::memory_order_relaxed)) {
        ::close(fd);
        return -1;  // stopped: the answer would mean nothing
    }
    if (st.st_size <= static_cast<off_t>(kWholeFileBytes)) {
        // Most files: one read loop into a buffer kept per thread, then the
        // whole text scanned in place.
        static thread_local std::vector<unsigned char> whole;
        whole.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more shows a file that grew
        std::size_t got = 0;
        while (got < whole.size()) {
            const ssize_t r = ::read(fd, whole.data() + got, whole.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;  // the end (a read error ends the text too)
            got += static_cast<std::size_t>(r);
        }
        if (got < whole.size()) {
            ::close(fd);
            return testBytes(std::string_view(reinterpret_cast<const char*>(whole.data()), got));
        }
        ::lseek(fd, 0, SEEK_SET);  // it grew while read: stream it from the start
    }
    const int verdict = testSource([fd, cancel](unsigned char* buffer, std::size_t capacity) -> std::size_t {
        if (cancel && cancel->load(std::memory_order_relaxed)) return 0;
        while (true) {
            const ssize_t r = ::read(fd, buffer, capacity);
            if (r >= 0) return static_cast<std::size_t>(r);
            if (errno != EINTR) return 0;  // a read error ends the text
        }
    });
    ::close(fd);
    return verdict;
}

bool phraseFoundInBytes(std::string_view bytes, TextView phrase, ContentOptions options)
{
    ContentQuery query;
    query.groups.push_back({Text(phrase)});
    return ContentMatcher(query, options).testBytes(bytes) == 0;
}

}  // namespace mrv
