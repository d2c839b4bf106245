#pragma once
// Named points in the steps that put files in place (the end of an index
// run, an import), where a crash test kills its own process to check that
// nothing is lost whatever the moment. Without a handler a point does
// nothing but read one pointer.
#include <atomic>

namespace mrv {

using FaultHandler = void (*)(const char* point);

// Tests only: the handler called at every point, or null.
void setFaultHandler(FaultHandler handler);

void faultPoint(const char* point);

}  // namespace mrv
