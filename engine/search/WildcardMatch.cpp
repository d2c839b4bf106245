/*
 * Tests prepared names against "*" and "?" patterns. WildcardMatch is a scan that, on a failed
 * literal run, only moves the segment after the last "*" further right. WildcardPattern sorts a
 * pattern once into a shape, so that a run of stars, "*word*", "*tail", "head*" or a plain word
 * takes a direct comparison, and only other patterns reach WildcardMatch.
 */
#include "search/WildcardMatch.h"

#include <algorithm>

namespace mrv {

namespace {

bool isWildcard(char16_t c) { return c == u'*' || c == u'?'; }

}  // namespace

bool WildcardMatch(TextView name, TextView pattern) {
    const size_t n = name.size();
    const size_t m = pattern.size();
    size_t i = 0, j = 0;
    // The last "*" seen: its literal is pattern[backJ]; the next occurrence of
    // it in the name is searched from backI.
    constexpr size_t none = static_cast<size_t>(-1);
    size_t backJ = none, backI = 0;
    for (;;) {
        bool failed = false;
        // Literal run: "?" takes one character, anything else must be equal.
        while (i < n && j < m && pattern[j] != u'*') {
            if (pattern[j] != u'?' && pattern[j] != name[i]) {
                failed = true;
                break;
            }
            ++i;
            ++j;
        }
        if (!failed) {
            if (i < n && j == m) {
                failed = true;  // the pattern ended before the name
            } else {
                while (j < m && isWildcard(pattern[j])) ++j;
                if (j == m) return true;
                if (i == n) {
                    failed = true;  // a literal is left for an ended name
                } else {
                    // The code falls through to the occurrence search even without a failure: the
                    // segment is placed at the first occurrence of its literal at or after backI.
                    backJ = j;  // a new "*" segment starts with literal pattern[j]
                    backI = i;
                }
            }
        }
        // Example: name "abcab" with "*ab" first places "ab" at 0, fails because the pattern ends
        // before the name, then resumes at name[3] and matches "ab" at the end.
        if (failed && backJ == none) return false;
        // Next occurrence of the literal after the last "*".
        const char16_t c = pattern[backJ];
        size_t p = backI;
        while (p < n && name[p] != c) ++p;
        if (p == n) return false;
        i = p + 1;
        j = backJ + 1;
        backI = p + 1;
    }
}

WildcardPattern::WildcardPattern(Text pattern) : pattern_(std::move(pattern)) {
    const TextView p = pattern_;
    // An empty pattern is not Any; it goes to General below.
    if (p.find_first_not_of(u'*') == TextView::npos && !p.empty()) {
        shape_ = Shape::Any;
        return;
    }
    auto hasWildcard = [](TextView t) { return std::any_of(t.begin(), t.end(), isWildcard); };
    const bool starFront = !p.empty() && p.front() == u'*';
    // The size check keeps a lone "*" from counting as both front and back star, though the
    // all-star case above already took it.
    const bool starBack = p.size() > 1 && p.back() == u'*';
    TextView inner = p.substr(starFront ? 1 : 0);
    if (starBack) inner.remove_suffix(1);
    // For example, "*.pdf" leaves ".pdf" and becomes Suffix, while "a*b" keeps a "*" inside and
    // stays General.
    if (inner.empty() || hasWildcard(inner)) {
        shape_ = Shape::General;
        return;
    }
    literal_ = Text(inner);
    if (starFront && starBack)
        shape_ = Shape::Contains;
    else if (starFront)
        shape_ = Shape::Suffix;
    else if (starBack)
        shape_ = Shape::Prefix;
    else
        shape_ = Shape::Exact;
}

bool WildcardPattern::matches(TextView name) const {
    switch (shape_) {
    case Shape::Any:
        return true;
    case Shape::Contains: {
        const size_t k = literal_.size();
        // literal_ is never empty here (inner was non-empty), so literal_[0] can be read.
        if (k > name.size()) return false;
        const char16_t first = literal_[0];
        const char16_t* data = name.data();
        const size_t last = name.size() - k;
        for (size_t at = 0; at <= last; ++at) {
            if (data[at] == first &&
                std::equal(literal_.begin() + 1, literal_.end(), data + at + 1))
                return true;
        }
        return false;
    }
    case Shape::Suffix:
        return name.size() >= literal_.size() &&
               name.substr(name.size() - literal_.size()) == TextView(literal_);
    case Shape::Prefix:
        return name.size() >= literal_.size() &&
               name.substr(0, literal_.size()) == TextView(literal_);
    case Shape::Exact:
        return name == TextView(literal_);
    case Shape::General:
        break;
    }
    return WildcardMatch(name, pattern_);
}

bool WildcardPattern::matchesEveryPreparedName() const {
    // "*.*" becomes Contains with literal ".", which every prepared name holds.
    return shape_ == Shape::Any || (shape_ == Shape::Contains && literal_ == u".");
}

Text WildcardPattern::longestPlainRun() const {
    TextView best;
    const TextView p = pattern_;
    for (size_t at = 0; at < p.size();) {
        // A missing delimiter gives npos, and min clamps it to the end. For "*report?.pdf" the
        // runs are "", "report", "" and "pdf", so "report" is returned.
        const size_t end = std::min(p.find_first_of(u"*?.", at), p.size());
        if (end - at > best.size()) best = p.substr(at, end - at);
        at = end + 1;
    }
    return Text(best);
}

}  // namespace mrv
