/*
 * Keeps the ordered rows of the Search tab's database chooser and tells each registered observer
 * of every change: a before and an after call around each insert, removal and reset, and one
 * changed call after an edit. Rows are found by RealName with a linear scan that takes the first
 * match. The two free functions build rows from catalogue entries, either replacing all rows at
 * once or reconciling them one catalogue row at a time.
 */
#include "catalogue/DatabaseChooser.h"

#include <algorithm>

namespace mrv {

int DatabaseChooser::find(TextView realName) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].RealName == realName) return static_cast<int>(i);
    return -1;
}

void DatabaseChooser::append(ChooserRow row) {
    // Taken before the push, so both calls name the index the new row gets, as first and last row
    // of the range.
    int at = size();
    notify([&](ChooserObserver& o) { o.aboutToInsert(at, at); });
    rows_.push_back(std::move(row));
    notify([&](ChooserObserver& o) { o.inserted(at, at); });
}

bool DatabaseChooser::removeAt(int row) {
    if (row < 0 || row >= size()) return false;
    notify([&](ChooserObserver& o) { o.aboutToRemove(row); });
    rows_.erase(rows_.begin() + row);
    notify([&](ChooserObserver& o) { o.removed(row); });
    return true;
}

int DatabaseChooser::remove(TextView realName) {
    int count = 0;
    // Searches again from the top after each removal, since erasing shifts the later rows up.
    for (int row = find(realName); row >= 0; row = find(realName)) {
        removeAt(row);
        ++count;
    }
    return count;
}

void DatabaseChooser::setChecked(int row, bool checked) {
    if (row < 0 || row >= size()) return;
    rows_[static_cast<size_t>(row)].Checked = checked;
    // Observers are told even when the value did not change.
    notify([&](ChooserObserver& o) { o.changed(row); });
}

bool DatabaseChooser::setChecked(TextView realName, bool checked) {
    bool any = false;
    for (int row = 0; row < size(); ++row) {
        if (rows_[static_cast<size_t>(row)].RealName != realName) continue;
        // Each matching row gets its own changed call.
        setChecked(row, checked);
        any = true;
    }
    return any;
}

void DatabaseChooser::setTitleAndItems(int row, TextView title, int32_t items) {
    if (row < 0 || row >= size()) return;
    ChooserRow& r = rows_[static_cast<size_t>(row)];
    r.NameDatabase = Text(title);
    r.TotalItems = items;
    notify([&](ChooserObserver& o) { o.changed(row); });
}

void DatabaseChooser::setItemsAndDate(int row, int32_t items, DateTime lastUpdate) {
    if (row < 0 || row >= size()) return;
    ChooserRow& r = rows_[static_cast<size_t>(row)];
    r.TotalItems = items;
    r.LastUpdate = lastUpdate;
    notify([&](ChooserObserver& o) { o.changed(row); });
}

void DatabaseChooser::replaceAll(std::vector<ChooserRow> rows) {
    notify([](ChooserObserver& o) { o.aboutToReset(); });
    rows_ = std::move(rows);
    notify([](ChooserObserver& o) { o.reset(); });
}

std::vector<Text> DatabaseChooser::checkedRealNames() const {
    std::vector<Text> names;
    for (const ChooserRow& r : rows_)
        if (r.Checked) names.push_back(r.RealName);
    return names;
}

// Observers are not owned: notify calls every registered pointer, so one must be removed before it
// is destroyed. Null and a second registration of the same pointer are ignored.
void DatabaseChooser::addObserver(ChooserObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void DatabaseChooser::removeObserver(ChooserObserver* observer) {
    // Removing an observer that is not registered does nothing.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

static ChooserRow chooserRowOf(const DatabaseEntry& e) {
    // Every row built here starts checked.
    return ChooserRow{.Checked = true,
                      .NameDatabase = e.NameDatabase,
                      .TotalItems = e.TotalItems,
                      .RealName = e.RealName,
                      .LastUpdate = e.LastUpdate};
}

void AddBootNextGrid02(const Catalogue& catalogue, DatabaseChooser& chooser) {
    std::vector<ChooserRow> rows;
    for (const DatabaseEntry& e : catalogue.rows())
        if (e.TotalItems > 0) rows.push_back(chooserRowOf(e));
    chooser.replaceAll(std::move(rows));
}

// Only catalogue rows are visited, so a chooser row whose RealName has left the catalogue stays,
// and only the first chooser row with a RealName is updated or removed. E.g. a database re-indexed
// to 0 items loses its row; one rising from 0 to 12 gets a new checked row at the end.
void ManagerItemsNextGrid02(const Catalogue& catalogue, DatabaseChooser& chooser) {
    for (const DatabaseEntry& e : catalogue.rows()) {
        int row = chooser.find(e.RealName);
        if (row >= 0 && e.TotalItems > 0)
            chooser.setItemsAndDate(row, e.TotalItems, e.LastUpdate);
        else if (row >= 0)
            chooser.removeAt(row);
        else if (e.TotalItems > 0)
            chooser.append(chooserRowOf(e));
    }
}

}  // namespace mrv
