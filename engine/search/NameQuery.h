#pragma once
// The name query typed into the search box, parsed.
//
//   query  := group { "/" group }          any group may match (OR)
//   group  := word { " " word }            every word must hold (AND)
//   word   := pattern                      holds "*" or "?": must match the whole name
//           | "<" text ">"                 path word: the folder path must contain text
//           | text                         plain word: the name must contain it ("*text*")
//
// Without case mode the query is lower-cased first (Unicode simple mapping,
// one UTF-16 unit each) and names and folder paths are lower-cased the same
// way before the tests. A name without extension gets a "." appended before
// the test, so "*.*" takes every entry and "*." exactly the names without an
// extension.
#include <vector>

#include "core/Text.h"
#include "search/WildcardMatch.h"

namespace mrv {

struct QueryGroup {
    std::vector<Text> Patterns;   // each must match the whole prepared name
    std::vector<Text> PathWords;  // each must occur in the folder path

    bool operator==(const QueryGroup&) const = default;
};

struct NameQuery {
    std::vector<QueryGroup> Groups;  // OR list; empty: nothing matches
    bool CaseSensitive = false;

    static NameQuery parse(TextView queryText, bool caseSensitive);

    bool hasPathWords() const;
};

// True when the last of ".", "\" and ":" in the name exists and is a ".".
bool nameHasExtension(TextView name);

// The entry name as the patterns see it: lower-cased without case mode, with
// "." appended when it has no extension. `out` is reused to avoid allocation.
void prepareEntryName(TextView name, bool caseSensitive, Text& out);
Text preparedEntryName(TextView name, bool caseSensitive);

// The query prepared for testing many entries: patterns compiled once, path
// words kept in the case they are compared in. The whole test of an entry,
// with its date, size and folder, is EntryFilter's.
class CompiledNameQuery {
public:
    CompiledNameQuery() = default;
    explicit CompiledNameQuery(const NameQuery& query);

    bool hasPathWords() const { return hasPathWords_; }
    size_t groupCount() const { return groups_.size(); }
    // Do the patterns of group g all match the prepared name?
    bool patternsMatch(size_t g, TextView preparedName) const;
    // Does the folder path (already lower-cased without case mode) contain
    // every path word of group g? A group without path words passes.
    bool pathWordsMatch(size_t g, TextView comparablePath) const;
    bool groupHasPathWords(size_t g) const { return !groups_[g].pathWords.empty(); }
    // Whether group g's patterns take every prepared name.
    bool takesEveryName(size_t g) const;
    // The longest text that every name group g accepts holds, as the
    // patterns compare it (WildcardPattern::longestPlainRun); empty when a
    // pattern of the group takes every name, or the group has none.
    Text longestPlainRun(size_t g) const;

private:
    struct Group {
        std::vector<WildcardPattern> patterns;
        std::vector<Text> pathWords;
    };
    std::vector<Group> groups_;
    bool hasPathWords_ = false;
};

}  // namespace mrv
