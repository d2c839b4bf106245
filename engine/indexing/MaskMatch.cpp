#include "indexing/MaskMatch.h"

namespace mrv {

bool maskMatch(TextView text, TextView mask) {
    const size_t n = text.size(), m = mask.size();
    size_t t = 0, k = 0;
    // Where the latest "*" run ended in the mask, and the text position it
    // currently absorbs up to.
    size_t starMask = TextView::npos, starText = 0;
    while (t < n) {
        if (k < m && mask[k] == u'*') {
            // A run of "*" and "?" after a "*" is one "*".
            while (k < m && (mask[k] == u'*' || mask[k] == u'?')) ++k;
            if (k == m) return true;  // a trailing "*" takes the rest
            starMask = k;
            starText = t;
            continue;
        }
        if (k < m && (mask[k] == u'?' || mask[k] == text[t])) {
            ++t;
            ++k;
            continue;
        }
        if (starMask == TextView::npos) return false;
        // Let the "*" absorb one more character and try again from there.
        k = starMask;
        t = ++starText;
    }
    // Text used up: what is left of the mask may hold wildcards only.
    while (k < m && (mask[k] == u'*' || mask[k] == u'?')) ++k;
    return k == m;
}

}  // namespace mrv
