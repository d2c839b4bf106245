#pragma once
// A temporary program folder with its databases folder, and helpers to put a
// catalogue file there and read it back.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/CatalogueFile.h"
#include "core/AppPaths.h"
#include "core/TextFile.h"
#include "support/TempDir.h"

namespace mrv::test {

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override { paths.createFolders(); }

    std::string file() const { return catalogueFilePath(paths); }
    void writeCatalogue(const Lines& lines) const { writeFile(file(), encodeUtf16Lines(lines)); }
    std::string bytes() const { return readFile(file()); }
    Lines lines() const {
        Lines out;
        EXPECT_TRUE(readTextLines(file(), out).ok());
        return out;
    }
    Catalogue load(CatalogueLoadReport* reportOut = nullptr) const {
        Catalogue c;
        CatalogueLoadReport report;
        EXPECT_TRUE(loadCatalogue(paths, c, report).ok());
        if (reportOut) *reportOut = report;
        return c;
    }

    TempDir dir;
    AppPaths paths = AppPaths::forFolder(dir.path());
};

// A fixed local date-time: 2024-05-17 13:45:30 (DOS number 1488022959).
inline DateTime fixedTime() { return dateTimeFromCivil({2024, 5, 17, 13, 45, 30, 0}); }

// An entry with every field set to something recognisable.
inline DatabaseEntry sampleEntry(const char16_t* realName, const char16_t* title, int32_t items = 0) {
    DatabaseEntry e;
    e.Active = true;
    e.NameDatabase = title;
    e.Include = u"/home/ann/;/srv/;";
    e.Exclude = u"/home/ann/tmp/;";
    e.TotalItems = items;
    e.SizeDatabase = items ? 4096 : 0;
    e.TimeIndex = items ? u"01s 020ms" : u"";
    e.LastUpdate = fixedTime();
    e.UpdateDB = true;
    e.ScheduledDB = false;
    e.Every = 12;
    e.TimeEvery = EveryHour;
    e.StartDate = fixedTime();
    e.StartTime = fixedTime();
    e.RealName = realName;
    return e;
}

// Catalogue lines holding these entries, as the program writes them.
inline Lines catalogueLines(const std::vector<DatabaseEntry>& entries) {
    Lines lines = catalogueHeader(static_cast<int64_t>(entries.size()));
    for (const DatabaseEntry& e : entries) {
        Lines block = entryLines(e);
        lines.insert(lines.end(), block.begin(), block.end());
    }
    return lines;
}

}  // namespace mrv::test
