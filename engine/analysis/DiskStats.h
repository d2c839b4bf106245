#pragma once
// What takes the space on a catalogued disk, from its index alone: entry
// counts and bytes by extension and by the folders right below its included
// folders, and the largest files.
#include <cstdint>
#include <vector>

#include "analysis/IndexContents.h"

namespace mrv {

struct StatsLine {
    Text key;  // an extension (lower case, with its "."; empty for none) or a folder path
    int64_t files = 0;
    int64_t bytes = 0;
};

struct DiskStats {
    int64_t files = 0, folders = 0, bytes = 0;
    std::vector<StatsLine> byExtension;   // the largest first, at most `top`
    std::vector<StatsLine> byTopFolder;   // likewise; files right in an included folder count under it
    std::vector<StatsLine> largestFiles;  // key: the path; files 1
};

// `roots`: the included folders, each ending with "/".
DiskStats diskStats(const IndexContents& index, const std::vector<Text>& roots, size_t top = 20);

// The keys a file is counted under (a view that lists a line's files asks
// the same): its extension, and the folder right below the included folder
// that holds it (or that folder itself for a file right in it).
Text statsExtension(TextView name);
Text statsTopFolder(TextView folder, const std::vector<Text>& roots);

}  // namespace mrv
