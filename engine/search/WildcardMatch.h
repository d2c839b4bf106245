#pragma once
// Wildcard test of one prepared entry name against one pattern.
//
// "*" takes any run of characters (also none). "?" takes exactly one
// character inside a literal run, but a "?" that follows a "*" (directly or
// after other "*" and "?") takes nothing: "*?" acts as "*". When the name ends
// inside a literal run, the match holds exactly when the rest of the pattern
// is only "*" and "?". Characters compare by their exact UTF-16 code; case
// folding happens before, never here.
//
// The answers are those of the left-to-right recursive search that tries each
// occurrence of the literal after a "*" in turn. Here that search runs
// iteratively, backtracking only to the last "*": moving an earlier segment
// further right can never help once a later one failed, so the answers are the
// same, and a pattern like "*a*a*a*a*a*b" costs O(name x pattern) steps
// instead of exponential time.
#include "core/Text.h"

namespace mrv {

bool WildcardMatch(TextView name, TextView pattern);

// A pattern prepared once for many names. Plain words ("*doc*"), extension
// patterns ("*.pdf") and prefixes ("a*") take a direct test; any other
// pattern runs WildcardMatch.
class WildcardPattern {
public:
    WildcardPattern() = default;
    explicit WildcardPattern(Text pattern);

    bool matches(TextView name) const;
    const Text& text() const { return pattern_; }
    // True when every prepared name matches ("*", "*.*": a prepared name
    // always holds a ".").
    bool matchesEveryPreparedName() const;
    // The longest run of the pattern without "*", "?" and ".": a text every
    // matching name holds as it is, whether or not a "." was appended to it.
    // Empty when there is none.
    Text longestPlainRun() const;

private:
    enum class Shape { Any, Contains, Suffix, Prefix, Exact, General };
    Text pattern_;
    Text literal_;  // the literal part for Contains/Suffix/Prefix/Exact
    Shape shape_ = Shape::General;
};

}  // namespace mrv
