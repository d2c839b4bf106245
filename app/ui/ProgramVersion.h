#pragma once
// The program's version as users read it (the welcome and about windows),
// the same the package and `mrv --version` give.
#include <QString>

namespace mrv {

QString programVersion();

}  // namespace mrv
