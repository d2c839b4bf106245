// The per-database options file: what reads, what falls back to the
// defaults, and that names a newer version wrote survive a rewrite.
#include <gtest/gtest.h>

#include "catalogue/DatabaseOptions.h"
#include "core/TextFile.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

TEST(DatabaseOptions, RoundTripKeepsNamesItDoesNotKnow) {
    TempDir dir;
    const std::string file = dir / "x.dbo";
    EXPECT_EQ(readDatabaseOptions(file), DatabaseOptions{});  // no file: all off

    ASSERT_TRUE(writeTextLines(file, {u"Morvane options 1", u"Fingerprints=1", u"ColourLabel=blue",
                                      u"IndexWhenPlugged=0"}));
    DatabaseOptions o = readDatabaseOptions(file);
    EXPECT_TRUE(o.fingerprints);
    EXPECT_FALSE(o.indexWhenPlugged);
    o.indexWhenPlugged = true;
    ASSERT_TRUE(writeDatabaseOptions(file, o));
    const DatabaseOptions again = readDatabaseOptions(file);
    EXPECT_EQ(again, o);
    ASSERT_EQ(again.unknown.size(), 1u);
    EXPECT_EQ(again.unknown[0].first, u"ColourLabel");
}

TEST(DatabaseOptions, WhatDoesNotParseLeavesTheDefault) {
    TempDir dir;
    const std::string file = dir / "x.dbo";
    const Lines cases[] = {
        {u"Morvane options 9", u"Fingerprints=1"},  // another version
        {u"Fingerprints=1"},                          // no first line
        {u"Morvane options 1", u"Fingerprints=yes", u"=1", u"IndexWhenPlugged"},
    };
    for (const Lines& lines : cases) {
        ASSERT_TRUE(writeTextLines(file, lines));
        const DatabaseOptions o = readDatabaseOptions(file);
        EXPECT_FALSE(o.fingerprints) << toUtf8(lines[0]);
        EXPECT_FALSE(o.indexWhenPlugged) << toUtf8(lines[0]);
    }
}

}  // namespace
}  // namespace mrv::test
