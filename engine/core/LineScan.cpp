/*
 * Scans UTF-16 buffers for CR or LF, or for one given unit. It uses the widest vector path that
 * the build and the processor allow, then finishes the tail one unit at a time. Each vector step
 * compares all lanes and ORs the matches into a byte mask. The lowest set bit of that mask is
 * halved into a unit index, because each 16-bit unit fills two mask bits.
 */
#include "core/LineScan.h"

#include "core/CpuFeatures.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace mrv {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Defined only where a target attribute lets an AVX2 function sit in a build without AVX2 enabled;
// haveAvx2 then chooses it at run time.
#define MRV_HAVE_AVX2_PATH 1
// Sixteen units a step where the processor has AVX2.
__attribute__((target("avx2"))) size_t findLineEndAvx2(const char16_t* data, size_t k, size_t end) {
    const __m256i cr = _mm256_set1_epi16(u'\r');
    const __m256i lf = _mm256_set1_epi16(u'\n');
    for (; k + 16 <= end; k += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + k));
        const unsigned mask =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi16(v, cr), _mm256_cmpeq_epi16(v, lf))));
        if (mask != 0) return k + static_cast<size_t>(__builtin_ctz(mask)) / 2;
    }
    // When nothing matched, returns where the full steps stopped, with fewer than 16 units left.
    return k;
}

#endif

}  // namespace

size_t findLineEnd(const char16_t* data, size_t from, size_t end) {
    size_t k = from;
#ifdef MRV_HAVE_AVX2_PATH
    if (haveAvx2()) {
        k = findLineEndAvx2(data, k, end);
        // Otherwise fewer than 16 units remain, and the SSE2 and scalar loops below carry on from
        // k.
        if (k + 16 <= end) return k;  // found in a full step
    }
#endif
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; k + 8 <= end; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
        if (mask != 0) return k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#endif
    while (k < end && data[k] != u'\n' && data[k] != u'\r') ++k;
    return k;
}

size_t findUnit(const char16_t* data, size_t from, size_t end, char16_t unit) {
    size_t k = from;
#ifdef __SSE2__
    // The cast to short keeps the bit pattern of units above 0x7FFF.
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    for (; k + 8 <= end; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, wanted));
        if (mask != 0) return k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#endif
    while (k < end && data[k] != unit) ++k;
    return k;
}

}  // namespace mrv
