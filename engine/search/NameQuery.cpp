/*
 * Parses a name query and compiles it for matching. parse lower-cases the text unless the search
 * is case-sensitive, splits it at '/' into groups, and splits each group at spaces into words. A
 * word holding '*' or '?' is kept as a pattern, one wrapped in <...> becomes a path word, and any
 * other word becomes *word*. CompiledNameQuery turns each group's patterns into WildcardPattern
 * objects. A group matches when all its patterns match the prepared name and all its path words
 * occur in the path.
 */
#include "search/NameQuery.h"

#include <algorithm>

namespace mrv {

namespace {

// The text before the first separator, trimmed, and the rest after it,
// trimmed; without a separator the whole text is the head.
void splitHead(TextView text, char16_t separator, Text& head, Text& rest) {
    const size_t at = text.find(separator);
    // The whole text is returned untrimmed here, because callers only pass text that parse or an
    // earlier split has already trimmed.
    if (at == TextView::npos) {
        head = Text(text);
        rest.clear();
        return;
    }
    head = trimmed(text.substr(0, at));
    rest = trimmed(text.substr(at + 1));
}

QueryGroup parseGroup(TextView groupText) {
    QueryGroup group;
    Text remaining(groupText), word, rest;
    // Words never come out empty, since rest is trimmed. An empty group, as in "a//b", gets no
    // patterns, so patternsMatch and takesEveryName accept any name for it.
    while (!remaining.empty()) {
        splitHead(remaining, u' ', word, rest);
        remaining.swap(rest);
        if (word.find_first_of(u"*?") != Text::npos) {
            group.Patterns.push_back(word);
        } else if (!word.empty() && word.front() == u'<' && word.back() == u'>' && word.size() >= 2) {
            // "<docs>" becomes the path word "docs", while "<>" gives an empty path word, which
            // pathWordsMatch never finds.
            group.PathWords.push_back(word.substr(1, word.size() - 2));
        } else {
            // For example, "pizza" becomes "*pizza*".
            group.Patterns.push_back(u"*" + word + u"*");
        }
    }
    return group;
}

}  // namespace

NameQuery NameQuery::parse(TextView queryText, bool caseSensitive) {
    NameQuery query;
    query.CaseSensitive = caseSensitive;
    // Lower-casing happens before the split, so every pattern and path word is compared against
    // names that prepareEntryName lowers with the same lowerChar.
    Text remaining = caseSensitive ? Text(queryText) : lowered(queryText);
    remaining = trimmed(remaining);
    Text head, rest;
    while (!remaining.empty()) {
        splitHead(remaining, u'/', head, rest);
        remaining.swap(rest);
        query.Groups.push_back(parseGroup(head));
    }
    return query;
}

bool NameQuery::hasPathWords() const {
    return std::any_of(Groups.begin(), Groups.end(),
                       [](const QueryGroup& g) { return !g.PathWords.empty(); });
}

bool nameHasExtension(TextView name) {
    // The name is scanned from its end. For "a.b\\c" the '\\' is met first, giving false; for
    // "x\\y.txt" the '.' is met first, giving true.
    for (size_t k = name.size(); k-- > 0;) {
        const char16_t c = name[k];
        if (c == u'.') return true;
        if (c == u'\\' || c == u':') return false;
    }
    return false;
}

void prepareEntryName(TextView name, bool caseSensitive, Text& out) {
    out.resize(name.size());
    if (caseSensitive) {
        std::copy(name.begin(), name.end(), out.begin());
    } else {
        for (size_t k = 0; k < name.size(); ++k) out[k] = lowerChar(name[k]);
    }
    // A name without an extension gets a final dot, so "readme" becomes "readme.".
    if (!nameHasExtension(out)) out.push_back(u'.');
}

Text preparedEntryName(TextView name, bool caseSensitive) {
    Text out;
    prepareEntryName(name, caseSensitive, out);
    return out;
}

CompiledNameQuery::CompiledNameQuery(const NameQuery& query) {
    for (const QueryGroup& g : query.Groups) {
        Group compiled;
        for (const Text& p : g.Patterns) compiled.patterns.emplace_back(p);
        compiled.pathWords = g.PathWords;
        // This is cached once so that no later check has to walk the groups again.
        hasPathWords_ = hasPathWords_ || !g.PathWords.empty();
        groups_.push_back(std::move(compiled));
    }
}

bool CompiledNameQuery::patternsMatch(size_t g, TextView preparedName) const {
    for (const WildcardPattern& p : groups_[g].patterns)
        if (!p.matches(preparedName)) return false;
    return true;
}

bool CompiledNameQuery::pathWordsMatch(size_t g, TextView comparablePath) const {
    // An empty path word is never found.
    for (const Text& w : groups_[g].pathWords)
        if (w.empty() || comparablePath.find(w) == TextView::npos) return false;
    return true;
}

bool CompiledNameQuery::takesEveryName(size_t g) const {
    for (const WildcardPattern& p : groups_[g].patterns)
        if (!p.matchesEveryPreparedName()) return false;
    return true;
}

Text CompiledNameQuery::longestPlainRun(size_t g) const {
    Text best;
    for (const WildcardPattern& p : groups_[g].patterns) {
        Text run = p.longestPlainRun();
        // Only a strictly longer run replaces the best, so ties keep the first one. A group
        // without patterns gives an empty run.
        if (run.size() > best.size()) best = std::move(run);
    }
    return best;
}

}  // namespace mrv
