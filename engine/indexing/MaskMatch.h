#pragma once
// Match(text, mask): the full-path masks of the walk's exclusion list.
// Characters compare exactly (case-sensitive, one UTF-16 unit at a time).
//
//   "*"  any run of characters, the empty run and "/" included
//   "?"  one character; a "?" standing right after a "*" is absorbed by it,
//        and "?" (or "*") left over when the text is used up match nothing
//
// So "/data/tmp/*.*" matches every entry at any depth below /data/tmp/ (the
// walk appends "." to a name without one), not the entry of /data/tmp itself,
// and nothing under /data/tmpfiles/.
//
// The classic definition tries every later occurrence of the character after a
// "*" recursively, which is exponential on masks like "*a*a*a*b". This one
// returns the same answers in O(text x mask) at worst: after a run of
// wildcards, moving on from the latest "*" is always enough.
#include "core/Text.h"

namespace mrv {

bool maskMatch(TextView text, TextView mask);

}  // namespace mrv
