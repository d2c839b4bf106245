#include "settings/CheckedDatabases.h"

#include "catalogue/Catalogue.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"

namespace mrv {

std::string settingsFilePath(const AppPaths& paths) { return paths.ini + "MRV.INI"; }

std::vector<ChooserRow> checkedChooserRows(const AppPaths& paths, const Catalogue& catalogue, std::string& problem) {
    DatabaseChooser chooser;
    AddBootNextGrid02(catalogue, chooser);
    AppSettings settings;
    // The language folder only decides whether a language file is taken,
    // which nothing here reads.
    if (const Status s = readSettingsFile(settingsFilePath(paths), paths.lang, settings); !s)
        problem = s.message();
    std::vector<bool> ticked;
    for (const ChooserRow& r : chooser.rows()) ticked.push_back(r.Checked);
    // Settings read up to a bad line still hold the marks before it.
    if (settings.ChooserChecks) applyCheckString(*settings.ChooserChecks, ticked);
    std::vector<ChooserRow> out;
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i]) out.push_back(chooser.rows()[i]);
    return out;
}

}  // namespace mrv
