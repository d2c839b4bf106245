/*
 * Checks AVX2 once per process on GCC-style x86-64 builds; false elsewhere.
 */
#include "core/CpuFeatures.h"

namespace mrv {

bool haveAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

}  // namespace mrv
