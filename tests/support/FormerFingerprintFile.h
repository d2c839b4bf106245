#pragma once
// A fingerprint file in the layout the previous version wrote (one whole
// path per record, no folder items), made from the file in place, for the
// tests of an upgrade.
#include <string>

namespace mrv::test {

// Rewrites the fingerprint file at `path` in the former layout, its records
// sorted by name so that the folders of neighbouring records alternate
// (a walk then meets them in another order than the file holds them).
void rewriteInFormerLayout(const std::string& path);

}  // namespace mrv::test
