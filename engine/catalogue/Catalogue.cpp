/*
 * Keeps the catalogue's rows in a vector and finds them by RealName with a linear scan that
 * returns the first match. Every change goes through a method that tells the observers: inserts,
 * removals and resets are announced before and after the change, updates only after it. Observers
 * are held as raw pointers and are called in the order they were added.
 */
#include "catalogue/Catalogue.h"

#include <algorithm>

namespace mrv {

int Catalogue::find(TextView realName) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].RealName == realName) return static_cast<int>(i);
    return -1;
}

const DatabaseEntry* Catalogue::entry(TextView realName) const {
    int row = find(realName);
    return row < 0 ? nullptr : &rows_[static_cast<size_t>(row)];
}

std::vector<Text> Catalogue::realNames() const {
    std::vector<Text> names;
    names.reserve(rows_.size());
    for (const DatabaseEntry& e : rows_) names.push_back(e.RealName);
    return names;
}

void Catalogue::append(DatabaseEntry entry) {
    std::vector<DatabaseEntry> one;
    one.push_back(std::move(entry));
    append(std::move(one));
}

void Catalogue::append(std::vector<DatabaseEntry> entries) {
    if (entries.empty()) return;
    // For 3 entries appended to 5 rows, first = 5 and last = 7: the inclusive range the new rows
    // will occupy, announced before they exist.
    int first = size(), last = first + static_cast<int>(entries.size()) - 1;
    notify([&](CatalogueObserver& o) { o.aboutToInsert(first, last); });
    for (DatabaseEntry& e : entries) rows_.push_back(std::move(e));
    notify([&](CatalogueObserver& o) { o.inserted(first, last); });
}

bool Catalogue::remove(TextView realName) {
    int row = find(realName);
    if (row < 0) return false;
    // Observers hear aboutToRemove while the row is still in rows_, so they can still read it at
    // the index find returned.
    notify([&](CatalogueObserver& o) { o.aboutToRemove(row); });
    rows_.erase(rows_.begin() + row);
    notify([&](CatalogueObserver& o) { o.removed(row); });
    return true;
}

bool Catalogue::update(TextView realName, const std::function<void(DatabaseEntry&)>& change) {
    int row = find(realName);
    if (row < 0) return false;
    DatabaseEntry& e = rows_[static_cast<size_t>(row)];
    // RealName is saved before the change runs and put back after it, so a change that touches it
    // still leaves the row findable under its old name.
    Text keep = e.RealName;
    change(e);
    e.RealName = std::move(keep);  // the identity never changes
    notify([&](CatalogueObserver& o) { o.changed(row); });
    return true;
}

void Catalogue::replaceAll(std::vector<DatabaseEntry> entries) {
    notify([](CatalogueObserver& o) { o.aboutToReset(); });
    rows_ = std::move(entries);
    notify([](CatalogueObserver& o) { o.reset(); });
}

void Catalogue::addObserver(CatalogueObserver* observer) {
    // Null pointers and pointers already registered are ignored, so each observer is notified once
    // per event.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Catalogue::removeObserver(CatalogueObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace mrv
