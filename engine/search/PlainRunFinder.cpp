/*
 * Turns each text into a needle anchored at its two rarest units, which the constructor picks with
 * rarity() and englishLetterRank(). nextOf() scans for one needle in up to three stages, each
 * starting where the last stopped: sixteen candidate starts a step when haveAvx2() holds at run
 * time, then eight a step with SSE2, then one by one. A start whose two anchor units both match is
 * then checked in full by holdsAt(). next() keeps the earliest start over all needles.
 */
#include "search/PlainRunFinder.h"

#include "core/CpuFeatures.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace mrv {

namespace {

// How rarely a unit shows in the lines of an entry list, roughly: digits
// and "/" fill every line (numbers, sizes, dates), then the letters in the
// order of their frequency in English, other punctuation, and any unit
// outside ASCII.
int rarity(char16_t c) {
    // Higher means rarer; digits and "/" get 0 because they show in every line.
    if (c >= u'0' && c <= u'9') return 0;
    if (c == u'/') return 0;
    if (c == u'.' || c == u' ' || c == u'_' || c == u'-') return 3;
    // ASCII capitals rank as their lower-case letter, so "Z" and "z" both get 4 + 25 = 29.
    const char16_t l = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    if (const int rank = englishLetterRank(l); rank >= 0) return 4 + rank;
    // Any ASCII unit that is not a letter gets 20, and any non-ASCII unit 40; both rank above
    // every letter, whose most is 29.
    return c < 0x80 ? 20 : 40;
}

}  // namespace

int englishLetterRank(char16_t c) {
    // A letter's position in this string is its rank.
    static constexpr char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";  // the most frequent first
    for (int k = 0; k < 26; ++k)
        if (c == static_cast<char16_t>(kLetters[k])) return k;
    return -1;
}

PlainRunFinder::PlainRunFinder(const std::vector<Text>& texts, bool caseSensitive) : caseSensitive_(caseSensitive) {
    // With no texts the loop below never runs, so this is the only place the finder becomes
    // unusable for empty input.
    if (texts.empty()) usable_ = false;
    for (const Text& t : texts) {
        Needle n;
        n.text = t;
        // The anchor units: exactly the units that compare equal to it.
        auto anchor = [&](char16_t c, char16_t& a, char16_t& b) {
            if (caseSensitive_) {
                a = b = c;
                return true;
            }
            // Without case mode holdsAt() compares lowerChar() of the data with the stored unit,
            // so a unit that is not its own lower case can never match and must not anchor.
            if (lowerChar(c) != c) return false;
            char16_t units[2];
            const size_t count = unitsLoweringTo(c, units, 2);
            // One or two units lowering to c fit the two compare slots; with more, one SIMD test
            // could miss an occurrence.
            if (count == 0 || count > 2) return false;
            a = units[0];
            // With a single such unit both slots hold it, so each lane tests the same value twice.
            b = count == 2 ? units[1] : a;
            return true;
        };
        // The two rarest units that can anchor, so that few places pass the
        // first test ("pizza": the two z, not p and a).
        size_t best = t.size(), second = t.size();
        for (size_t k = 0; k < t.size(); ++k) {
            char16_t a = 0, b = 0;
            if (!anchor(t[k], a, b)) continue;
            // The strict ">" keeps the earlier unit on ties. For "pizza": p (19) becomes best, i
            // (9) second, the first z (29) becomes best with p second, the second z (29) replaces
            // p as second, and a (6) changes nothing, leaving offsets 2 and 3.
            if (best == t.size() || rarity(t[k]) > rarity(t[best])) {
                second = best;
                best = k;
            } else if (second == t.size() || rarity(t[k]) > rarity(t[second])) {
                second = k;
            }
        }
        // A single text without any anchor makes the whole finder unusable, and the needles are
        // dropped so that none is half built.
        if (best == t.size()) {
            usable_ = false;
            needles_.clear();
            return;
        }
        // A text with one anchor unit tests that same offset twice.
        if (second == t.size()) second = best;
        n.first = std::min(best, second);
        n.last = std::max(best, second);
        // Called again only to fill in the units; it is known to succeed here.
        anchor(t[n.first], n.firstA, n.firstB);
        anchor(t[n.last], n.lastA, n.lastB);
        needles_.push_back(std::move(n));
    }
}

// The caller must ensure n.text.size() units are readable from `at`.
bool PlainRunFinder::holdsAt(const Needle& n, const char16_t* at) const {
    const char16_t* text = n.text.data();
    if (caseSensitive_) return std::equal(text, text + n.text.size(), at);
    for (size_t k = 0; k < n.text.size(); ++k)
        if (lowerChar(at[k]) != text[k]) return false;
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define MRV_HAVE_AVX2_PATH 1
// Sixteen places a step where the processor has AVX2 (nearly every x86-64
// made since 2013): the scan is what a selective search spends its time on.
__attribute__((target("avx2"))) size_t candidatesAvx2(const char16_t* data, size_t k, size_t lastStart,
                                                      size_t first, size_t last, char16_t fa, char16_t fb,
                                                      char16_t la, char16_t lb, unsigned* maskOut) {
    const __m256i vfa = _mm256_set1_epi16(static_cast<short>(fa)), vfb = _mm256_set1_epi16(static_cast<short>(fb));
    const __m256i vla = _mm256_set1_epi16(static_cast<short>(la)), vlb = _mm256_set1_epi16(static_cast<short>(lb));
    // Runs only while all sixteen starts k..k+15 are at most lastStart, so both loads stay below
    // `end`.
    for (; k + 16 <= lastStart + 1; k += 16) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + k + first));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + k + last));
        const __m256i hit0 = _mm256_or_si256(_mm256_cmpeq_epi16(v0, vfa), _mm256_cmpeq_epi16(v0, vfb));
        const __m256i hit1 = _mm256_or_si256(_mm256_cmpeq_epi16(v1, vla), _mm256_cmpeq_epi16(v1, vlb));
        // movemask gives two bits for each 16-bit lane, so a start sits at bit index / 2 from k.
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(hit0, hit1)));
        if (mask != 0) {
            *maskOut = mask;
            // On a hit, k stays at the start of the block that holds it, so the caller can map the
            // mask bits back to starts.
            return k;
        }
    }
    *maskOut = 0;
    return k;
}

#endif

size_t PlainRunFinder::nextOf(const Needle& n, const char16_t* data, size_t from, size_t end) const {
    const size_t length = n.text.size();
    // A range shorter than the text holds no occurrence.
    if (end - from < length) return end;
    // Candidates k: the text would start at k - n.first.
    const size_t lastStart = end - length;  // the last place the text may start
    size_t k = from;
#ifdef MRV_HAVE_AVX2_PATH
    if (haveAvx2()) {
        for (;;) {
            unsigned mask = 0;
            k = candidatesAvx2(data, k, lastStart, n.first, n.last, n.firstA, n.firstB, n.lastA, n.lastB, &mask);
            // No block fits any more; k is the first start not yet tested, and the SSE2 and scalar
            // loops go on from it.
            if (mask == 0) break;
            while (mask != 0) {
                const size_t at = k + static_cast<size_t>(__builtin_ctz(mask)) / 2;
                if (holdsAt(n, data + at)) return at;
                // Clears both bits of the lane that failed, so ctz finds the next candidate.
                mask &= ~(3u << (2 * (at - k)));
            }
            // Every candidate of the block failed.
            k += 16;
        }
    }
#endif
#ifdef __SSE2__
    const __m128i fa = _mm_set1_epi16(static_cast<short>(n.firstA)), fb = _mm_set1_epi16(static_cast<short>(n.firstB));
    const __m128i la = _mm_set1_epi16(static_cast<short>(n.lastA)), lb = _mm_set1_epi16(static_cast<short>(n.lastB));
    // For example, end 90 and length 5 give lastStart 85: the AVX2 loop tests starts 0 to 79, this
    // loop no block (80 + 8 > 86), and the scalar loop tests starts 80 to 85.
    for (; k + 8 <= lastStart + 1; k += 8) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k + n.first));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k + n.last));
        const __m128i hit0 = _mm_or_si128(_mm_cmpeq_epi16(v0, fa), _mm_cmpeq_epi16(v0, fb));
        const __m128i hit1 = _mm_or_si128(_mm_cmpeq_epi16(v1, la), _mm_cmpeq_epi16(v1, lb));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hit0, hit1)));
        while (mask != 0) {
            const size_t at = k + static_cast<size_t>(__builtin_ctz(mask)) / 2;
            if (holdsAt(n, data + at)) return at;
            mask &= ~(3u << (2 * ((at - k))));
        }
    }
#endif
    // Also the whole scan when no SIMD path is compiled in.
    for (; k <= lastStart; ++k) {
        const char16_t c0 = data[k + n.first], c1 = data[k + n.last];
        if ((c0 == n.firstA || c0 == n.firstB) && (c1 == n.lastA || c1 == n.lastB) && holdsAt(n, data + k)) return k;
    }
    return end;
}

size_t PlainRunFinder::next(const char16_t* data, size_t from, size_t end) const {
    size_t best = end;
    // Once a match is known at best, a later needle is searched only up to best + its length, so
    // it can only report a start at or before best.
    for (const Needle& n : needles_) best = std::min(best, nextOf(n, data, from, std::min(best + n.text.size(), end)));
    return best;
}

}  // namespace mrv
