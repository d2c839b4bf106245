#pragma once
// What the processor offers beyond the build's baseline (x86-64: SSE2), for
// the few scans that take a wider path where they can.

namespace mrv {

// AVX2: sixteen UTF-16 units a step (nearly every x86-64 made since 2013).
bool haveAvx2();

}  // namespace mrv
