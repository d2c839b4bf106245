#include "catalogue/RealName.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace mrv {

Text newRealName(const std::vector<Text>& taken) {
    // Seeded from the clock at every call, as the names have always been
    // drawn; the check against the taken names covers two draws that land on
    // the same clock tick.
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::mt19937_64 rng(static_cast<uint64_t>(ticks));
    std::uniform_int_distribution<int> letter(0, 24);  // "a" to "y": "z" never occurs
    for (;;) {
        Text name(kRealNameLength, u'a');
        for (char16_t& c : name) c = static_cast<char16_t>(u'a' + letter(rng));
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
    }
}

bool isRealName(TextView name) {
    return name.size() == kRealNameLength &&
           std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'a' && c <= u'y'; });
}

}  // namespace mrv
