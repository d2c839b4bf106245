#include "ui/ProgramVersion.h"

// Set by the build for this file alone, from the project's version.
#ifndef MORVANE_VERSION
#define MORVANE_VERSION "unknown"
#endif

namespace mrv {

QString programVersion() { return QStringLiteral(MORVANE_VERSION); }

}  // namespace mrv
