#pragma once
// The database chooser of the Search tab (nxtgrdSelectDBSearch): one row per
// database that has at least one indexed item; its check boxes are the
// search selection. Rows are matched to catalogue rows by RealName.
#include <vector>

#include "catalogue/Catalogue.h"

namespace mrv {

struct ChooserRow {
    bool Checked = true;     // search this database
    Text NameDatabase;       // title
    int32_t TotalItems = 0;  // "Items"
    Text RealName;           // hidden "#RealName"
    DateTime LastUpdate = 0;

    bool operator==(const ChooserRow&) const = default;
};

class DatabaseChooser {
public:
    int size() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const ChooserRow& at(int row) const { return rows_.at(static_cast<size_t>(row)); }
    const std::vector<ChooserRow>& rows() const { return rows_; }
    int find(TextView realName) const;  // first row with this RealName, or -1

    void append(ChooserRow row);
    bool removeAt(int row);
    // Removes every row with this RealName; returns how many.
    int remove(TextView realName);
    void setChecked(int row, bool checked);
    // Sets the check box of every row with this RealName; false when none.
    bool setChecked(TextView realName, bool checked);
    void setTitleAndItems(int row, TextView title, int32_t items);
    void setItemsAndDate(int row, int32_t items, DateTime lastUpdate);
    void replaceAll(std::vector<ChooserRow> rows);
    void clear() { replaceAll({}); }

    // RealNames of the checked rows, in row order.
    std::vector<Text> checkedRealNames() const;

    void addObserver(ChooserObserver* observer);
    void removeObserver(ChooserObserver* observer);

private:
    template <class F>
    void notify(F f) {
        for (ChooserObserver* o : observers_) f(*o);
    }
    std::vector<ChooserRow> rows_;
    std::vector<ChooserObserver*> observers_;
};

// Fills the chooser anew from the catalogue: one checked row per database
// with TotalItems > 0, in catalogue order. (The settings file then restores
// the check states.)
void AddBootNextGrid02(const Catalogue& catalogue, DatabaseChooser& chooser);

// Brings the chooser in line with the catalogue after an index write. For each
// catalogue row on its own: a matching chooser row gets the new item count
// and date (title and check box stay) or is removed when the count fell to 0;
// a database with items and no chooser row gets a checked row at the end.
void ManagerItemsNextGrid02(const Catalogue& catalogue, DatabaseChooser& chooser);

}  // namespace mrv
