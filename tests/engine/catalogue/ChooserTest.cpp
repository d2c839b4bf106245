// The database chooser kept in line with the catalogue, and the change
// notices both models give a table model adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "catalogue/DatabaseChooser.h"

namespace mrv::test {
namespace {

// Checks that the chooser follows the catalogue, and that both models send row notices in the
// order a table adapter needs. withItems builds a catalogue entry with a given item count.
// Recorder watches either model, logs each notice as text and, at each notice, checks the model's
// size against the announced range, so a notice sent at the wrong moment fails the test. The tests
// build and refresh the chooser with AddBootNextGrid02 and ManagerItemsNextGrid02, then compare
// its rows and the notice log with exact expected lists.
DatabaseEntry withItems(const char16_t* realName, const char16_t* title, int32_t items, double lastUpdate = 45000) {
    DatabaseEntry e;
    e.RealName = realName;
    e.NameDatabase = title;
    e.TotalItems = items;
    e.LastUpdate = lastUpdate;
    return e;
}

// Records every notice and checks that it sees the rows an adapter expects:
// a removed row still there at aboutToRemove, inserted rows present at inserted.
template <class Model>
class Recorder : public RowObserver {
public:
    explicit Recorder(const Model& m) : model(m) {}
    // Stores the size before the insert so inserted can check the growth.
    void aboutToInsert(int f, int l) override { log.push_back("aboutToInsert " + range(f, l)); sizeBefore = model.size(); }
    void inserted(int f, int l) override {
        log.push_back("inserted " + range(f, l));
        // For a range f to l the model must have grown by l - f + 1 rows; 0-1 means two rows.
        EXPECT_EQ(model.size(), sizeBefore + (l - f + 1));
    }
    void aboutToRemove(int r) override {
        log.push_back("aboutToRemove " + std::to_string(r));
        // The row must still be in the model when its removal is announced.
        EXPECT_LT(r, model.size());
        sizeBefore = model.size();
    }
    void removed(int r) override {
        log.push_back("removed " + std::to_string(r));
        // By the removed notice the row is gone: exactly one row fewer than at aboutToRemove.
        EXPECT_EQ(model.size(), sizeBefore - 1);
    }
    void changed(int r) override { log.push_back("changed " + std::to_string(r)); }
    void aboutToReset() override { log.push_back("aboutToReset"); }
    void reset() override { log.push_back("reset"); }

    const Model& model;
    int sizeBefore = 0;
    std::vector<std::string> log;

private:
    static std::string range(int f, int l) { return std::to_string(f) + "-" + std::to_string(l); }
};

TEST(Chooser, BootListsTheDatabasesWithItemsChecked) {
    Catalogue c;
    c.append({withItems(u"aaaaaaaaaaaaa", u"A", 5), withItems(u"bbbbbbbbbbbbb", u"B", 0),
              withItems(u"ccccccccccccc", u"C", 1, 46000.5)});
    DatabaseChooser chooser;
    // A row left from before, which the boot build must drop.
    chooser.append(ChooserRow{.Checked = false, .NameDatabase = u"stale", .TotalItems = 1, .RealName = u"x", .LastUpdate = 0});
    // Only A and C have items, so B gets no row; both rows arrive checked with the title, count,
    // RealName and date of their entries.
    AddBootNextGrid02(c, chooser);
    EXPECT_EQ(chooser.rows(),
              (std::vector<ChooserRow>{
                  {.Checked = true, .NameDatabase = u"A", .TotalItems = 5, .RealName = u"aaaaaaaaaaaaa", .LastUpdate = 45000},
                  {.Checked = true, .NameDatabase = u"C", .TotalItems = 1, .RealName = u"ccccccccccccc", .LastUpdate = 46000.5}}));
}

TEST(Chooser, UpdateMatchesEveryCatalogueRowOnItsOwn) {
    Catalogue c;
    c.append({withItems(u"aaaaaaaaaaaaa", u"A", 5), withItems(u"bbbbbbbbbbbbb", u"B", 7),
              withItems(u"ccccccccccccc", u"C", 2), withItems(u"ddddddddddddd", u"D", 0)});
    DatabaseChooser chooser;
    AddBootNextGrid02(c, chooser);  // A, B, C
    chooser.setChecked(u"bbbbbbbbbbbbb", false);
    // Sets the chooser's own title for B, which the refresh below must keep.
    chooser.setTitleAndItems(chooser.find(u"bbbbbbbbbbbbb"), u"B as shown", 7);

    // B grows: items and date follow, its title and unchecked box stay.
    // C drops to 0: its row goes. D gets items: a checked row at the end.
    // A (first, unchanged) must not disturb the others.
    c.update(u"bbbbbbbbbbbbb", [](DatabaseEntry& e) { e.TotalItems = 70; e.LastUpdate = 45001; });
    // C falls to 0 items, so its chooser row must be removed.
    c.update(u"ccccccccccccc", [](DatabaseEntry& e) { e.TotalItems = 0; });
    // D gains items and has no row yet, so it must be appended.
    c.update(u"ddddddddddddd", [](DatabaseEntry& e) { e.TotalItems = 3; e.LastUpdate = 45002; });
    Recorder<DatabaseChooser> rec(chooser);
    chooser.addObserver(&rec);
    // The log must show A and B changed in place, C removed at row 2, then D inserted at row 2,
    // since two rows are left after C goes.
    ManagerItemsNextGrid02(c, chooser);
    chooser.removeObserver(&rec);

    EXPECT_EQ(chooser.rows(),
              (std::vector<ChooserRow>{
                  {.Checked = true, .NameDatabase = u"A", .TotalItems = 5, .RealName = u"aaaaaaaaaaaaa", .LastUpdate = 45000},
                  {.Checked = false, .NameDatabase = u"B as shown", .TotalItems = 70, .RealName = u"bbbbbbbbbbbbb", .LastUpdate = 45001},
                  {.Checked = true, .NameDatabase = u"D", .TotalItems = 3, .RealName = u"ddddddddddddd", .LastUpdate = 45002}}));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"changed 0", "changed 1", "aboutToRemove 2", "removed 2",
                                                 "aboutToInsert 2-2", "inserted 2-2"}));

    // A database without a chooser row and without items touches nothing.
    DatabaseChooser only;
    // A one-row chooser for A, refreshed from a catalogue that lists E (0 items, no row) before A.
    only.append(ChooserRow{.Checked = true, .NameDatabase = u"A", .TotalItems = 5, .RealName = u"aaaaaaaaaaaaa", .LastUpdate = 45000});
    Catalogue withEmptyFirst;
    withEmptyFirst.append({withItems(u"eeeeeeeeeeeee", u"E", 0), withItems(u"aaaaaaaaaaaaa", u"A", 5)});
    ManagerItemsNextGrid02(withEmptyFirst, only);
    EXPECT_EQ(only.size(), 1);
    // E adds nothing and A keeps its row, so an entry without items and without a row does not
    // shift the others.
    EXPECT_EQ(only.at(0).RealName, u"aaaaaaaaaaaaa");
}

TEST(Chooser, CheckedNamesAndRemovalByName) {
    DatabaseChooser chooser;
    for (const char16_t* n : {u"a", u"b", u"a"})
        chooser.append(ChooserRow{.Checked = true, .NameDatabase = n, .TotalItems = 1, .RealName = n, .LastUpdate = 0});
    chooser.setChecked(1, false);
    // Duplicate names are all returned, in row order; b at row 1 is left out because it is
    // unchecked.
    EXPECT_EQ(chooser.checkedRealNames(), (std::vector<Text>{u"a", u"a"}));
    // Removal by name removes every matching row and returns how many, here the two rows named a.
    EXPECT_EQ(chooser.remove(u"a"), 2);
    EXPECT_EQ(chooser.size(), 1);
    // An unknown name gives false rather than changing a row.
    EXPECT_FALSE(chooser.setChecked(u"zz", true));
}

TEST(CatalogueModel, FindsByRealNameAndAnnouncesEveryChange) {
    Catalogue c;
    Recorder<Catalogue> rec(c);
    c.addObserver(&rec);
    // Appending two entries at once gives one notice pair for rows 0 to 1.
    c.append({withItems(u"aaaaaaaaaaaaa", u"A", 1), withItems(u"bbbbbbbbbbbbb", u"B", 2)});
    c.append(withItems(u"ccccccccccccc", u"C", 3));
    EXPECT_EQ(c.find(u"bbbbbbbbbbbbb"), 1);
    EXPECT_EQ(c.find(u"zzzzzzzzzzzzz"), -1);
    EXPECT_TRUE(c.update(u"ccccccccccccc", [](DatabaseEntry& e) {
        e.NameDatabase = u"C2";
        e.RealName = u"changed";  // the identity cannot be changed by an update
    }));
    // The entry is still found under its old RealName with the new title, so the update kept the
    // name.
    EXPECT_EQ(c.entry(u"ccccccccccccc")->NameDatabase, u"C2");
    EXPECT_TRUE(c.remove(u"aaaaaaaaaaaaa"));
    // A second remove of the same name fails and sends no notice.
    EXPECT_FALSE(c.remove(u"aaaaaaaaaaaaa"));
    // Updating a missing name returns false and logs nothing.
    EXPECT_FALSE(c.update(u"aaaaaaaaaaaaa", [](DatabaseEntry&) {}));
    c.clear();
    c.removeObserver(&rec);
    // Appended after the observer is removed, so this insert is not in the log.
    c.append(withItems(u"ddddddddddddd", u"D", 4));
    // The expected log: one pair per append, changed 2 for the update, one removal pair for row 0
    // and a reset pair for clear.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"aboutToInsert 0-1", "inserted 0-1", "aboutToInsert 2-2",
                                                 "inserted 2-2", "changed 2", "aboutToRemove 0", "removed 0",
                                                 "aboutToReset", "reset"}));
}

}  // namespace
}  // namespace mrv::test
