#pragma once
// RealName: the 13 random letters "a" to "y" that identify a database and name
// its index files.
#include <vector>

#include "core/Text.h"

namespace mrv {

constexpr int kRealNameLength = 13;

// Draws a new name, each letter uniformly from the 25 letters a-y, from a
// generator seeded by a high-resolution clock. A name already in `taken` is
// drawn again: two databases with one name would share their index files.
Text newRealName(const std::vector<Text>& taken = {});

// True for exactly 13 letters "a" to "y".
bool isRealName(TextView name);

}  // namespace mrv
