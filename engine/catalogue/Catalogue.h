#pragma once
// The catalogue model: the working copy of Databases.ini that every part of
// the program reads and changes. Rows keep file order (a sorted display is a
// view over it). A database is found by its RealName, never by position: the
// user may sort the view, and a position read before a change can be stale.
// Main thread only. Changing the rows here does not write the file; the
// writers of CatalogueFile.h change both in one step.
#include <functional>
#include <vector>

#include "catalogue/DatabaseEntry.h"
#include "catalogue/RowObserver.h"

namespace mrv {

class Catalogue {
public:
    int size() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const DatabaseEntry& at(int row) const { return rows_.at(static_cast<size_t>(row)); }
    const std::vector<DatabaseEntry>& rows() const { return rows_; }

    // Row of the first entry with this RealName, or -1.
    int find(TextView realName) const;
    const DatabaseEntry* entry(TextView realName) const;
    bool contains(TextView realName) const { return find(realName) >= 0; }
    std::vector<Text> realNames() const;

    void append(DatabaseEntry entry);
    void append(std::vector<DatabaseEntry> entries);
    // False when no row has this RealName.
    bool remove(TextView realName);
    // Applies the change to the row of this RealName and announces it; false
    // when there is none. The change must not alter RealName.
    bool update(TextView realName, const std::function<void(DatabaseEntry&)>& change);
    void replaceAll(std::vector<DatabaseEntry> entries);
    void clear() { replaceAll({}); }

    // Observers are not owned; remove one before it is destroyed.
    void addObserver(CatalogueObserver* observer);
    void removeObserver(CatalogueObserver* observer);

private:
    template <class F>
    void notify(F f) {
        for (CatalogueObserver* o : observers_) f(*o);
    }
    std::vector<DatabaseEntry> rows_;
    std::vector<CatalogueObserver*> observers_;
};

}  // namespace mrv
