// The name query language: parsing, prepared names, WildcardMatch.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Text.h"
#include "indexing/IndexEntry.h"
#include "search/EntryFilter.h"
#include "search/NameQuery.h"
#include "search/WildcardMatch.h"

namespace mrv {
namespace {

// Lets the cases be written as UTF-8 literals, non-ASCII ones such as "ÄÖÜ" included, and turns
// them into the Text the matchers take.
Text u(const char* s) { return fromUtf8(s); }

// The plain recursive search the iterative matcher must agree with: literal
// run, then each occurrence of the literal after a "*" tried left to right.
bool referenceMatch(TextView name, TextView pat) {
    // i walks the name and j walks the pattern. Both only move forward, and each recursive call
    // starts again at 0 on the remaining substrings.
    size_t i = 0, j = 0;
    // Matches the literal run before the first '*', one unit at a time, with '?' taking any single
    // unit. For "a?c" against "ab." this fails at 'c' against '.'.
    while (i < name.size() && j < pat.size() && pat[j] != u'*') {
        if (pat[j] != u'?' && pat[j] != name[i]) return false;
        ++i, ++j;
    }
    // If name is left at this point, the pattern either stopped at a '*' or ran out. Only running
    // out is a mismatch, as with "ab" against "abc".
    if (i < name.size() && !(j < pat.size() && pat[j] == u'*')) return false;
    while (j < pat.size() && (pat[j] == u'*' || pat[j] == u'?')) ++j;
    // If the name is used up, only a pattern whose remainder was all '*' and '?' matches. If the
    // pattern ended in that run, it takes the rest of the name.
    if (i == name.size() || j == pat.size()) return j == pat.size();
    // c is the first literal after the run. Every place c occurs in the name is tried in turn as
    // where the rest of the pattern starts.
    const char16_t c = pat[j++];
    for (;;) {
        while (i < name.size() && name[i] != c) ++i;
        if (i == name.size()) return false;
        ++i;
        // Backtracks through every occurrence of c. The number of tries grows with the number of
        // stars, which is why the pathological test below only runs the iterative matcher.
        if (referenceMatch(name.substr(i), pat.substr(j))) return true;
    }
}

// What the search decides for one entry: its index line, in a folder
// table that holds its folder, through the search's own filter.
bool entryMatches(const Text& query, bool caseSensitive, const Text& name, const Text& folder) {
    // Only the query text and case mode are set, so the entry's name and its folder from the table
    // are what decide the result.
    SearchRequest request;
    request.QueryText = query;
    request.CaseSensitive = caseSensitive;
    const EntryFilter filter(request, EntryDateLayout::WallClockSeconds);
    FolderTable folders;
    // The entry line refers to its folder by this code, so the filter can find the folder text
    // that path words are checked against.
    folders.add(u"0000000", folder);
    Text line;
    appendIndexLine(line, u"0000000", name, false, 1, 1700000000);
    EntryFilter::Scratch scratch;
    return filter.accepts(line, folders, scratch);
}

// A name that is "already prepared" is in the form preparedEntryName gives: lower-cased when case
// is ignored, and with a '.' added when it has no extension. That is why the cases use "ab." and
// "a.".
struct WildcardCase {
    const char* pattern;
    const char* name;  // already prepared
    bool result;
};

// Each case must give the same answer from three matchers: the iterative WildcardMatch, the
// compiled WildcardPattern, and the recursive reference.
TEST(WildcardMatch, DocumentedConsequences) {
    const WildcardCase cases[] = {
        {.pattern = "*.doc", .name = "a.doc", .result = true},
        {.pattern = "*.doc", .name = "a.docx", .result = false},
        {.pattern = "a*.*", .name = "alpha.txt", .result = true},
        {.pattern = "a*.*", .name = "beta.txt", .result = false},
        {.pattern = "*?is???t*", .name = "this is a test.", .result = true},
        {.pattern = "*?is???t*", .name = "is a test.", .result = true},
        {.pattern = "ab?", .name = "ab.", .result = true},
        {.pattern = "a??", .name = "a.", .result = true},
        {.pattern = "a?c", .name = "a.", .result = false},
        {.pattern = "a?c", .name = "ab.", .result = false},
        // Further shapes the compiled patterns take a short cut for.
        {.pattern = "*", .name = ".", .result = true},
        {.pattern = "", .name = "", .result = true},
        {.pattern = "", .name = "a.", .result = false},
        {.pattern = "*doc*", .name = "mydocs.txt", .result = true},
        {.pattern = "*doc*", .name = "do.", .result = false},
        {.pattern = "rep*", .name = "report.pdf", .result = true},
        {.pattern = "rep*", .name = "re.", .result = false},
        {.pattern = "readme.", .name = "readme.", .result = true},
        {.pattern = "*a*b", .name = "xaxab", .result = true},
        {.pattern = "*a?", .name = "ba", .result = true},  // the name ends inside the run
    };
    for (const WildcardCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
        EXPECT_EQ(WildcardMatch(u(c.name), u(c.pattern)), c.result);
        EXPECT_EQ(WildcardPattern(u(c.pattern)).matches(u(c.name)), c.result);
        EXPECT_EQ(referenceMatch(u(c.name), u(c.pattern)), c.result);
    }
}

// Every pattern over {a, b, *, ?} up to 5 characters against every name over
// {a, b, .} up to 5 characters: the iterative matcher and the pattern short
// cuts answer exactly like the recursive search.
TEST(WildcardMatch, AgreesWithRecursiveSearchExhaustively) {
    // Lists every string over the alphabet, breadth first. out keeps growing while it is being
    // walked, so an index is used rather than an iterator. Patterns over 4 symbols up to length 5
    // come to 1+4+16+64+256+1024 = 1365. Names over 3 symbols come to 364, so about 497,000 pairs
    // are checked.
    auto all = [](const char16_t* alphabet, size_t k, size_t maxLen) {
        std::vector<Text> out{Text()};
        for (size_t from = 0; from < out.size(); ++from) {
            // Strings that have reached maxLen are not extended further, so the loop stops once
            // from passes the last string that was added.
            if (out[from].size() == maxLen) continue;
            for (size_t a = 0; a < k; ++a) out.push_back(out[from] + alphabet[a]);
        }
        return out;
    };
    const auto patterns = all(u"ab*?", 4, 5);
    const auto names = all(u"ab.", 3, 5);
    int mismatches = 0;
    for (const Text& p : patterns) {
        // Each pattern is compiled once and reused for all 364 names, the same way the filter uses
        // it.
        const WildcardPattern compiled(p);
        for (const Text& n : names) {
            const bool expected = referenceMatch(n, p);
            if (WildcardMatch(n, p) != expected || compiled.matches(n) != expected) {
                // Only the first four mismatches are reported, to keep the output readable. The
                // count still covers all of them, and the final check uses it.
                if (++mismatches < 5) ADD_FAILURE() << toUtf8(p) << " vs " << toUtf8(n);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The name has 20000 units. Twelve "a*" steps followed by a missing 'b' would make a backtracking
// search try a huge number of combinations, so finishing at all is the thing being tested.
TEST(WildcardMatch, PathologicalPatternEndsQuickly) {
    // Exponential for a naive recursion; linear-times-pattern here.
    const Text name(20000, u'a');
    EXPECT_FALSE(WildcardMatch(name, u"*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    // With a 'b' appended, the same pattern must match at the very last unit.
    EXPECT_TRUE(WildcardMatch(name + u"b", u"*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_FALSE(WildcardMatch(name, u"*?*?*?*?*?*?*?*?*?*?*?*c*"));
}

// The cases show how a query is parsed. "/" splits groups, even without spaces around it. Spaces
// split words, but tabs do not. A word with no wildcard becomes "*word*". Case mode off
// lower-cases everything. Only a whole "<word>" with no wildcard becomes a path word. A leading or
// middle empty group is kept, but a trailing one is dropped.
TEST(NameQuery, ParsesGroupsAndWords) {
    struct Case {
        const char* query;
        bool caseSensitive;
        std::vector<QueryGroup> groups;
    };
    using G = QueryGroup;
    const Case cases[] = {
        {.query = "*.*", .caseSensitive = false, .groups = {G{{u"*.*"}, {}}}},
        {.query = "peter doc / mike jpg", .caseSensitive = false,
         .groups = {G{{u"*peter*", u"*doc*"}, {}}, G{{u"*mike*", u"*jpg*"}, {}}}},
        {.query = "  Peter   DOC  ", .caseSensitive = false, .groups = {G{{u"*peter*", u"*doc*"}, {}}}},
        {.query = "Peter", .caseSensitive = true, .groups = {G{{u"*Peter*"}, {}}}},
        {.query = "*.jpg <Canon> <Nikon>", .caseSensitive = false,
         .groups = {G{{u"*.jpg"}, {u"canon", u"nikon"}}}},
        {.query = "<*.x>", .caseSensitive = false, .groups = {G{{u"<*.x>"}, {}}}},
        {.query = "<>", .caseSensitive = false, .groups = {G{{}, {u""}}}},
        {.query = "< >", .caseSensitive = false, .groups = {G{{u"*<*", u"*>*"}, {}}}},
        {.query = "<Program Files>", .caseSensitive = false,
         .groups = {G{{u"*<program*", u"*files>*"}, {}}}},
        {.query = "", .caseSensitive = false, .groups = {}},
        {.query = " \t ", .caseSensitive = false, .groups = {}},
        {.query = "/ a", .caseSensitive = false, .groups = {G{}, G{{u"*a*"}, {}}}},
        {.query = "a / / b", .caseSensitive = false,
         .groups = {G{{u"*a*"}, {}}, G{}, G{{u"*b*"}, {}}}},
        {.query = "a/b /", .caseSensitive = false, .groups = {G{{u"*a*"}, {}}, G{{u"*b*"}, {}}}},
        {.query = "a\tb c", .caseSensitive = false, .groups = {G{{u"*a\tb*", u"*c*"}, {}}}},
        {.query = " *.dll / *.exe ", .caseSensitive = false, .groups = {G{{u"*.dll"}, {}}, G{{u"*.exe"}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const NameQuery q = NameQuery::parse(u(c.query), c.caseSensitive);
        EXPECT_EQ(q.Groups, c.groups);
    }
}

// Case mode off lower-cases the name, non-ASCII letters included. A '.' is added unless the name
// has one. A dot before a backslash does not count, as "v1.0\\notes" shows. An empty name becomes
// ".".
TEST(NameQuery, PreparesEntryNames) {
    struct Case {
        const char* name;
        bool caseSensitive;
        const char* prepared;
    };
    const Case cases[] = {
        {.name = "ReadMe", .caseSensitive = false, .prepared = "readme."},
        {.name = "ReadMe", .caseSensitive = true, .prepared = "ReadMe."},
        {.name = "a.TXT", .caseSensitive = false, .prepared = "a.txt"},
        {.name = ".profile", .caseSensitive = false, .prepared = ".profile"},
        {.name = "ends.", .caseSensitive = false, .prepared = "ends."},
        {.name = "v1.0\\notes", .caseSensitive = false, .prepared = "v1.0\\notes."},
        {.name = "c:drive", .caseSensitive = false, .prepared = "c:drive."},
        {.name = "ÄÖÜ", .caseSensitive = false, .prepared = "äöü."},
        {.name = "", .caseSensitive = false, .prepared = "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(preparedEntryName(u(c.name), c.caseSensitive)), c.prepared);
    }
    // A name outside the basic plane keeps its surrogate pair.
    const Text emoji = u"\U0001F600x";
    // The surrogate pair passes through unchanged, and only the '.' is added.
    EXPECT_EQ(preparedEntryName(emoji, false), emoji + u".");
}

// Notable cases: "<system32>" looks at the folder, not the name. "<Program Files>" becomes two
// name words. A leading "/" adds an empty group that matches anything, while a trailing one adds
// nothing. "<>" never matches.
TEST(NameQuery, MatchesEntriesAsDocumented) {
    struct Case {
        const char* query;
        bool caseSensitive;
        const char* name;
        const char* folder;
        bool match;
    };
    const Case cases[] = {
        {.query = "doc", .caseSensitive = false, .name = "MyDocs.txt", .folder = "/home/", .match = true},
        {.query = "doc", .caseSensitive = false, .name = "Documents", .folder = "/home/", .match = true},
        {.query = "doc", .caseSensitive = true, .name = "MyDocs.txt", .folder = "/home/", .match = false},
        {.query = "peter doc", .caseSensitive = false, .name = "doc by peter.odt", .folder = "/", .match = true},
        {.query = "peter doc", .caseSensitive = false, .name = "peter.txt", .folder = "/", .match = false},
        {.query = "peter doc / mike", .caseSensitive = false, .name = "mike.txt", .folder = "/", .match = true},
        {.query = "*.*", .caseSensitive = false, .name = "readme", .folder = "/", .match = true},
        {.query = "*.*", .caseSensitive = false, .name = ".profile", .folder = "/", .match = true},
        {.query = "*.", .caseSensitive = false, .name = "readme", .folder = "/", .match = true},
        {.query = "*.", .caseSensitive = false, .name = "notes.txt", .folder = "/", .match = false},
        {.query = "*.doc", .caseSensitive = false, .name = "A.DOC", .folder = "/", .match = true},
        {.query = "a*.* / b*.*", .caseSensitive = false, .name = "beta.txt", .folder = "/", .match = true},
        {.query = "*?is???t*", .caseSensitive = false, .name = "This is a test", .folder = "/", .match = true},
        {.query = "*.jpg <Canon> <Nikon>", .caseSensitive = false, .name = "a.jpg",
         .folder = "/photos/Canon vs Nikon/", .match = true},
        {.query = "*.jpg <Canon> <Nikon>", .caseSensitive = false, .name = "a.jpg",
         .folder = "/photos/Canon/", .match = false},
        {.query = "<Test>", .caseSensitive = false, .name = "x.txt", .folder = "/mnt/d/test/", .match = true},
        {.query = "<Test>", .caseSensitive = true, .name = "x.txt", .folder = "/mnt/d/test/", .match = false},
        {.query = "<Program Files>", .caseSensitive = false, .name = "setup.exe",
         .folder = "/opt/Program Files/", .match = false},
        {.query = "<system32>", .caseSensitive = false, .name = "system32", .folder = "/win/", .match = false},
        {.query = "*.* <system32>", .caseSensitive = false, .name = "a.dll", .folder = "/win/system32/",
         .match = true},
        {.query = "<>", .caseSensitive = false, .name = "a", .folder = "/", .match = false},
        {.query = "<", .caseSensitive = false, .name = "a<b", .folder = "/", .match = true},
        {.query = "/ zzz", .caseSensitive = false, .name = "anything", .folder = "/", .match = true},
        {.query = "zzz /", .caseSensitive = false, .name = "anything", .folder = "/", .match = false},
        {.query = "   ", .caseSensitive = false, .name = "anything", .folder = "/", .match = false},
        {.query = "*", .caseSensitive = false, .name = "anything", .folder = "", .match = true},
        {.query = "<home>", .caseSensitive = false, .name = "x", .folder = "", .match = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " | " + c.name + " | " + c.folder);
        EXPECT_EQ(entryMatches(u(c.query), c.caseSensitive, u(c.name), u(c.folder)), c.match);
    }
}

// A damaged line is no entry, whatever decides the match: a name pattern,
// every name, path words or ranges, and though the table knows its folder.
TEST(NameQuery, TheFilterNeverAcceptsADamagedLine) {
    FolderTable folders;
    folders.add(u"0000000", u"/home/ann/");
    // Each request decides the match in a different way. byRanges adds a size range of 0 to 1000
    // so that the size field is read too.
    SearchRequest byName, everyName, byPath, byRanges;
    byName.QueryText = u"report";
    everyName.QueryText = u"*";
    byPath.QueryText = u"report <ann>";
    byRanges.QueryText = u"*";
    byRanges.SizeFilter = true;
    byRanges.SizeMin = 0;
    byRanges.SizeMax = 1000;
    for (const SearchRequest* request : {&byName, &everyName, &byPath, &byRanges}) {
        const EntryFilter filter(*request, EntryDateLayout::WallClockSeconds);
        EntryFilter::Scratch scratch;
        SCOPED_TRACE(toUtf8(request->QueryText));
        // The well-formed line has five fields and size 1, so every request accepts it. This rules
        // out a rejection caused by the query rather than the damage.
        EXPECT_TRUE(filter.accepts(u"0000000/report/a/1/1700000000", folders, scratch));
        // These lines lack one or more fields, or lack the folder code. Each must be Rejected even
        // though the table knows folder "0000000".
        for (const char16_t* damaged : {u"0000000/report", u"0000000/report/", u"0000000/report/a/1", u"report"})
            EXPECT_EQ(filter.test(damaged, folders, scratch), EntryFilter::Verdict::Rejected) << toUtf8(damaged);
    }
}

// The filter against the query's meaning spelt out the plain way: a group
// holds when every pattern matches the prepared name (by the recursive
// search) and the path holds every path word.
TEST(NameQuery, TheSearchFilterAgreesWithTheQueryAsWritten) {
    // The accented query and the name with U+212A check that the query and the name are prepared
    // the same way. The reference below uses parse and preparedEntryName directly, so the filter
    // must agree with them whatever they do with such letters.
    const char* queries[] = {"doc", "*.pdf", "a*", "*?is???t*", "x <bin> / *.sh", "<>", "/ a", "*.*", "pdf doc",
                             "\u00c9t\u00e9", "K*"};
    const char* names[] = {"doc.pdf", "abc", "this is it", "run.sh", "X", "", "\u00e9t\u00e9 K", "\u212a.pdf"};
    for (const bool caseSensitive : {false, true}) {
        for (const char* qt : queries) {
            const NameQuery q = NameQuery::parse(u(qt), caseSensitive);
            for (const char* n : names) {
                const Text prepared = preparedEntryName(u(n), caseSensitive);
                // With case mode off, the folder is lowered before path words are looked up, the
                // same way the parsed path words were lowered.
                const Text path = caseSensitive ? Text(u"/usr/bin/") : lowered(u"/usr/bin/");
                bool expected = false;
                for (const QueryGroup& g : q.Groups) {
                    bool holds = true;
                    for (const Text& p : g.Patterns) holds = holds && referenceMatch(prepared, p);
                    // An empty path word never holds, which is why "<>" matches nothing. A group
                    // with no patterns and no words holds for every name, which is why "/ a"
                    // matches anything.
                    for (const Text& w : g.PathWords) holds = holds && !w.empty() && path.find(w) != Text::npos;
                    // Groups are ORed: any group that holds makes the entry match.
                    expected = expected || holds;
                }
                EXPECT_EQ(entryMatches(u(qt), caseSensitive, u(n), u"/usr/bin/"), expected) << qt << " | " << n;
            }
        }
    }
}

}  // namespace
}  // namespace mrv
