#include "core/LineScan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mrv {

size_t findLineEnd(const char16_t* data, size_t from, size_t end) {
    size_t k = from;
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

}  // namespace mrv
