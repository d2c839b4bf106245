#pragma once
// The databases the window's chooser has checked, as a program beside the
// window sees them: the catalogue's chooser rows with the check marks the
// window last wrote to MRV.INI (every row checked when it wrote none).
#include <string>
#include <vector>

#include "catalogue/DatabaseChooser.h"
#include "core/AppPaths.h"
#include "core/Status.h"

namespace mrv {

class Catalogue;

std::string settingsFilePath(const AppPaths& paths);  // ini/MRV.INI

// The checked rows, in chooser order. A settings file that cannot be read
// leaves every row checked and says why in `problem` (the desktop search
// then covers more rather than nothing).
std::vector<ChooserRow> checkedChooserRows(const AppPaths& paths, const Catalogue& catalogue, std::string& problem);

}  // namespace mrv
