/*
 * Keeps one global handler pointer; each faultPoint passes its name to it when set.
 */
#include "core/FaultPoint.h"

namespace mrv {

namespace {
std::atomic<FaultHandler> handler{nullptr};
}

void setFaultHandler(FaultHandler h) { handler.store(h); }

void faultPoint(const char* point) {
    if (const FaultHandler h = handler.load(std::memory_order_relaxed)) h(point);
}

}  // namespace mrv
