#pragma once
// The search behind the desktop's own search box (GNOME Shell's overview,
// KRunner): the terms as one name query over the given databases, and only
// the best few files, best first. A desktop shows a handful of results per
// program, so ranking matters more than completeness:
//   1. names that are a term (whole name, or whole name without extension),
//   2. names that start with a term,
//   3. names that hold a term inside,
// and within each class the most recently modified first.
#include <cstdint>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "core/DateTime.h"
#include "core/Text.h"
#include "search/NameQuery.h"
#include "search/OpenedDatabases.h"
#include "search/SearchRequest.h"

namespace mrv {

struct DesktopHit {
    Text Name;
    Text Folder;  // ends with "/"
    DateTime Date = 0;
    bool IsFolder = false;
    int Rank = 2;  // 0 whole name, 1 prefix, 2 inside
    Text Database;
    Text RealName;

    // The file system's bytes of Folder followed by Name (what open() takes).
    std::string path() const;
};

// The desktop terms as a query text: joined by blanks, so every term must
// hold (an empty list: nothing).
Text desktopQueryText(const std::vector<Text>& terms);

// 0, 1 or 2 as above for a name against the terms (both compared lower-cased).
int desktopNameRank(TextView name, const std::vector<Text>& terms);

// True when `a` goes before `b`.
bool desktopHitBefore(const DesktopHit& a, const DesktopHit& b);

struct DesktopSearchResult {
    std::vector<DesktopHit> Hits;     // at most `limit`, best first
    std::vector<std::string> Errors;  // databases that could not be read, one sentence each
};

// Runs the search worker on the calling thread over `databases` (none: no
// hits) and keeps the best `limit` hits. With `kept`, the databases opened
// by earlier searches are used while their files are unchanged, and those
// opened now are kept.
DesktopSearchResult searchForDesktop(const AppPaths& paths, const std::vector<SearchDatabase>& databases,
                                     const std::vector<Text>& terms, size_t limit = 20,
                                     OpenedDatabases* kept = nullptr);

// Narrowing a previous answer: the hits that the new terms' query takes,
// tested on name and folder as the search tests them, in the order given.
std::vector<DesktopHit> narrowDesktopHits(const std::vector<DesktopHit>& previous, const std::vector<Text>& terms);

}  // namespace mrv
