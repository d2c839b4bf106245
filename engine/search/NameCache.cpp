#include "search/NameCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/BesideThread.h"
#include "core/Checksum.h"
#include "core/CpuFeatures.h"
#include "core/Leftovers.h"
#include "core/LineScan.h"
#include "search/PlainRunFinder.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace mrv {

namespace {

// The file: a header, the line starts, the name starts, the names, and the
// magic again at the very end (a file cut short never passes). The header
// holds the CRC-32 of all that follows it: a copy edited in place, with its
// size and times kept, or rotted on the disk, would make a search miss rows
// it has no way to notice; checking it costs some 2 ms per million names.
constexpr char kMagic[8] = {'M', 'R', 'V', 'N', 'A', 'M', 'E', '2'};

struct Header {
    char magic[8];
    uint64_t device, inode, size;
    int64_t modifiedNs, changedNs;
    uint64_t count, namesSize, fileSize;
    uint64_t caseRules;  // lowerCaseFingerprint() of the run that made it
    uint32_t bodyCrc;    // of the bytes after the header
    uint32_t spare;
};
static_assert(sizeof(Header) == 88);

size_t imageSize(size_t count, size_t namesSize) {
    return sizeof(Header) + 4 * count + 4 * (count + 1) + namesSize + sizeof kMagic;
}

// One unit lower-cased and written as UTF-8 writes a character of its
// value, a surrogate (paired or not) in three bytes: every unit has its own
// code, and a code never starts inside another, so a text occurs in a name
// exactly where its code occurs in the name's.
void appendLowered(std::string& out, char16_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c + 32 : c));
        return;
    }
    c = lowerChar(c);
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// How rarely a byte shows in names, roughly: letters in the order of their
// frequency in English, above them digits and punctuation, above all any
// byte of a character outside ASCII.
int rarity(unsigned char c) {
    if (c >= 0x80) return 40;
    if (c == '.' || c == ' ' || c == '_' || c == '-') return 2;
    if (c >= '0' && c <= '9') return 3;
    if (const int rank = englishLetterRank(c); rank >= 0) return 4 + rank;
    return 30;
}

struct Needle {
    std::string text;
    size_t first = 0, last = 0;  // the two rarest bytes: tested for every place at once
};

Needle needleOf(std::string text) {
    Needle n;
    n.text = std::move(text);
    size_t best = 0, second = n.text.size();
    for (size_t k = 1; k < n.text.size(); ++k) {
        const auto c = static_cast<unsigned char>(n.text[k]);
        if (rarity(c) > rarity(static_cast<unsigned char>(n.text[best]))) {
            second = best;
            best = k;
        } else if (second == n.text.size() || rarity(c) > rarity(static_cast<unsigned char>(n.text[second]))) {
            second = k;
        }
    }
    if (second == n.text.size()) second = best;
    n.first = std::min(best, second);
    n.last = std::max(best, second);
    return n;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define MRV_HAVE_AVX2_PATH 1
// Whether the needle occurs at a place from k on (then `found`), 32 places a
// step; k is left where the narrower loops go on.
__attribute__((target("avx2"))) bool findAvx2(const char* hay, size_t& k, size_t lastStart, const Needle& n,
                                              size_t& found) {
    const __m256i first = _mm256_set1_epi8(n.text[n.first]), last = _mm256_set1_epi8(n.text[n.last]);
    for (; k + 32 <= lastStart + 1; k += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + k + n.first));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + k + n.last));
        auto mask = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const size_t at = k + static_cast<size_t>(std::countr_zero(mask));
            if (std::memcmp(hay + at, n.text.data(), n.text.size()) == 0) {
                found = at;
                return true;
            }
            mask &= mask - 1;
        }
    }
    return false;
}
#endif

// The place of the first occurrence of the needle in hay[from, end), or end.
size_t find(const char* hay, size_t from, size_t end, const Needle& n) {
    const size_t length = n.text.size();
    if (end < from + length) return end;
    const size_t lastStart = end - length;
    size_t k = from;
#ifdef MRV_HAVE_AVX2_PATH
    size_t found = end;
    if (haveAvx2() && findAvx2(hay, k, lastStart, n, found)) return found;
#endif
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(n.text[n.first]), last = _mm_set1_epi8(n.text[n.last]);
    for (; k + 16 <= lastStart + 1; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + k + n.first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + k + n.last));
        auto mask = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const size_t at = k + static_cast<size_t>(std::countr_zero(mask));
            if (std::memcmp(hay + at, n.text.data(), length) == 0) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; k <= lastStart; ++k)
        if (hay[k + n.first] == n.text[n.first] && std::memcmp(hay + k, n.text.data(), length) == 0) return k;
    return end;
}

}  // namespace

std::string NameCache::loweredUtf8(TextView name) {
    std::string out;
    out.reserve(name.size());
    for (char16_t c : name) appendLowered(out, c);
    return out;
}

NameCache::Part NameCache::readPart(const char16_t* data, size_t from, size_t to) {
    Part part;
    if (to > UINT32_MAX) {
        part.tooLarge = true;
        return part;
    }
    // Names take some 40 % of a list's units, lines some 45 units each.
    part.names.reserve((to - from) / 2);
    part.lineStarts.reserve((to - from) / 32);
    part.nameEnds.reserve((to - from) / 32);
    for (size_t at = from; at < to;) {
        const size_t end = findLineEnd(data, at, to);
        const size_t s1 = findUnit(data, at, end, u'/');
        if (s1 != end) {
            const size_t s2 = findUnit(data, s1 + 1, end, u'/');
            for (size_t k = s1 + 1; k < s2; ++k) appendLowered(part.names, data[k]);
            part.names.push_back('\n');
            part.lineStarts.push_back(static_cast<uint32_t>(at));
            if (part.names.size() > UINT32_MAX) {
                part.tooLarge = true;
                return part;
            }
            part.nameEnds.push_back(static_cast<uint32_t>(part.names.size()));
        }
        at = end + 1;
        if (at < to && data[at - 1] == u'\r' && data[at] == u'\n') ++at;
    }
    return part;
}

void NameCache::point(const char* base, size_t count, size_t namesSize) {
    count_ = count;
    namesSize_ = namesSize;
    lineStarts_ = reinterpret_cast<const uint32_t*>(base + sizeof(Header));
    nameStarts_ = lineStarts_ + count;
    names_ = reinterpret_cast<const char*>(nameStarts_ + count + 1);
}

bool NameCache::countParts(const std::vector<Part>& parts, size_t& count, size_t& namesSize) {
    count = namesSize = 0;
    for (const Part& p : parts) {
        if (p.tooLarge) return false;
        count += p.lineStarts.size();
        namesSize += p.names.size();
    }
    return namesSize <= UINT32_MAX;
}

namespace {

Header headerOf(size_t count, size_t namesSize) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.count = count;
    h.namesSize = namesSize;
    h.fileSize = imageSize(count, namesSize);
    h.caseRules = lowerCaseFingerprint();
    return h;
}

// Calls put(bytes) for the file's bytes after the header, in order.
template <typename Put>
bool putBody(const std::vector<NameCache::Part>& parts, Put put) {
    for (const NameCache::Part& p : parts)
        if (!put(p.lineStarts.data(), 4 * p.lineStarts.size())) return false;
    // The name starts run on over the parts; made a block at a time.
    std::vector<uint32_t> block{0};
    uint32_t before = 0;
    for (const NameCache::Part& p : parts) {
        for (uint32_t end : p.nameEnds) {
            block.push_back(before + end);
            if (block.size() == 16384) {
                if (!put(block.data(), 4 * block.size())) return false;
                block.clear();
            }
        }
        before += static_cast<uint32_t>(p.names.size());
    }
    if (!put(block.data(), 4 * block.size())) return false;
    for (const NameCache::Part& p : parts)
        if (!put(p.names.data(), p.names.size())) return false;
    return put(kMagic, sizeof kMagic);
}

}  // namespace

NameCache NameCache::join(std::vector<Part>&& parts) {
    NameCache cache;
    size_t count = 0, namesSize = 0;
    if (!countParts(parts, count, namesSize)) return cache;
    const Header h = headerOf(count, namesSize);
    cache.own_.reserve(h.fileSize);
    cache.own_.append(reinterpret_cast<const char*>(&h), sizeof h);
    putBody(parts, [&](const void* bytes, size_t size) {
        cache.own_.append(static_cast<const char*>(bytes), size);
        return true;
    });
    parts.clear();
    cache.point(cache.own_.data(), count, namesSize);
    return cache;
}

bool NameCache::prepareFolder(const std::string& path) { return makeCacheFolderFor(path); }

namespace {

// A file-size limit (ulimit -f) sends SIGXFSZ, whose default ends the
// process: a search would die for a copy it can do without. Ignored, the
// write fails with EFBIG like any failed write of a copy, which the search
// already survives. A handler the host set is left alone.
void surviveFileSizeLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

}  // namespace

Status NameCache::save(const std::string& path, const MappedFile::Identity& list, const std::vector<Part>& parts) {
    surviveFileSizeLimit();
    size_t count = 0, namesSize = 0;
    if (!countParts(parts, count, namesSize)) return Status::failure("too many names for a copy in " + path);
    if (const size_t slash = path.rfind('/'); slash != std::string::npos)
        // What a search killed while writing this copy left behind.
        removeLeftoverFiles(path.substr(0, slash + 1), path.substr(slash + 1) + ".");
    Header h = headerOf(count, namesSize);
    h.device = list.device;
    h.inode = list.inode;
    h.size = list.size;
    h.modifiedNs = list.modifiedNs;
    h.changedNs = list.changedNs;
    putBody(parts, [&](const void* bytes, size_t size) {
        h.bodyCrc = crc32Update(h.bodyCrc, bytes, size);
        return true;
    });
    AtomicFile file;
    if (Status s = file.open(path); !s) return s;
    if (Status s = file.write(std::string_view(reinterpret_cast<const char*>(&h), sizeof h)); !s) return s;
    Status written = Status::success();
    putBody(parts, [&](const void* bytes, size_t size) {
        written = file.write(std::string_view(static_cast<const char*>(bytes), size));
        return written.ok();
    });
    if (!written) return written;
    return file.commit();
}

Status NameCache::load(const std::string& path, const MappedFile::Identity& list, NameCache& out) {
    out = NameCache();
    std::shared_ptr<const MappedFile> file;
    if (Status s = MappedFile::open(path, file); !s) return s;
    const std::string_view bytes = file->bytes();
    Header h{};
    if (bytes.size() < sizeof h) return Status::failure(path + " is not a name copy");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.fileSize != bytes.size() ||
        h.count > UINT32_MAX || h.namesSize > UINT32_MAX || imageSize(h.count, h.namesSize) != bytes.size() ||
        std::memcmp(bytes.data() + bytes.size() - sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return Status::failure(path + " is damaged");
    const MappedFile::Identity made{h.device, h.inode, h.size, h.modifiedNs, h.changedNs};
    if (!(made == list)) return Status::failure(path + " was made from another entry list");
    if (h.caseRules != lowerCaseFingerprint())
        return Status::failure(path + " was lower-cased by other Unicode tables");
    if (crc32OfLarge(bytes.data() + sizeof h, bytes.size() - sizeof h) != h.bodyCrc)
        return Status::failure(path + " is damaged (its checksum does not match)");
    out.point(bytes.data(), h.count, h.namesSize);
    if (out.nameStarts_[0] != 0 || out.nameStarts_[h.count] != h.namesSize) {
        out = NameCache();
        return Status::failure(path + " is damaged");
    }
    out.file_ = std::move(file);
    return Status::success();
}

std::vector<uint32_t> NameCache::linesHoldingOne(const std::string& text, const Cuts& cuts) const {
    const Needle needle = needleOf(text);
    // Records [from, to) of the names, on one thread.
    auto search = [&](size_t from, size_t to, std::vector<uint32_t>& out) {
        // A damaged copy's name starts may point anywhere: never past the names.
        const size_t end = std::min<size_t>(nameStarts_[to], namesSize_);
        size_t record = from;
        size_t released = std::min<size_t>(nameStarts_[from], end);
        for (size_t at = released; at < end;) {
            // Searched a stretch at a time, so that the pages of the saved
            // copy are given back as the search goes on.
            const size_t stretch = std::min(end, at + std::max<size_t>(cuts.stretchBytes, 1));
            const size_t hit = find(names_, at, std::min(end, stretch + needle.text.size() - 1), needle);
            if (file_ && cuts.givePagesBack && at - released >= cuts.stretchBytes) {
                const size_t base = static_cast<size_t>(names_ - file_->data());
                file_->release(base + released, base + at);
                released = at;
            }
            if (hit >= stretch) {
                if (stretch == end) break;
                at = stretch;
                continue;
            }
            // The name that holds the place: galloping on from the last one,
            // as the places only rise.
            size_t step = 1;
            while (record + step < to && nameStarts_[record + step] <= hit) step *= 2;
            const uint32_t* past = std::upper_bound(nameStarts_ + record + step / 2,
                                                    nameStarts_ + std::min(record + step, to) + 1,
                                                    static_cast<uint32_t>(hit));
            record = static_cast<size_t>(past - nameStarts_) - 1;
            if (record >= to) break;
            out.push_back(lineStarts_[record]);
            ++record;
            at = std::max<size_t>(nameStarts_[record], hit + 1);  // on with the next name
            if (record >= to) break;
        }
    };
    std::vector<uint32_t> lines;
    if (namesSize_ < cuts.bytesPerThread || count_ < 2) {
        search(0, count_, lines);
        return lines;
    }
    std::vector<uint32_t> second;
    HelperThread helper = startHelper([&] { search(count_ / 2, count_, second); });
    search(0, count_ / 2, lines);
    if (helper.joinable()) helper.join();
    lines.insert(lines.end(), second.begin(), second.end());
    return lines;
}

std::vector<uint32_t> NameCache::linesHolding(const std::vector<Text>& texts, const Cuts& cuts) const {
    std::vector<uint32_t> lines;
    if (!usable()) return lines;
    for (const Text& t : texts) {
        if (t.empty()) return {lineStarts_, lineStarts_ + count_};  // every name holds it
        std::vector<uint32_t> found = linesHoldingOne(loweredUtf8(t), cuts);
        if (lines.empty()) {
            lines = std::move(found);
            continue;
        }
        std::vector<uint32_t> both;
        both.reserve(lines.size() + found.size());
        std::set_union(lines.begin(), lines.end(), found.begin(), found.end(), std::back_inserter(both));
        lines = std::move(both);
    }
    return lines;
}

}  // namespace mrv
