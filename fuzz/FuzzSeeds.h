#pragma once
// Seed corpora written by the fuzz targets themselves: when the environment
// variable MORVANE_FUZZ_SEEDS names a folder, a target writes its seeds there
// at start-up (before libFuzzer reads the corpus), so the run script needs no
// sample files.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace mrv::fuzz {

inline void writeSeeds(const std::vector<std::string>& seeds)
{
    const char* folder = std::getenv("MORVANE_FUZZ_SEEDS");
    if (!folder || !*folder) return;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::string(folder) + "/seed-" + std::to_string(i), std::ios::binary);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
    }
}

}  // namespace mrv::fuzz
