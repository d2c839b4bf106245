#pragma once
// ZIP archives through libzip: packed index files and exchange archives.
// Entries have bare names (no folders) and are stored with Deflate level 1:
// packing runs after every index run, and higher levels cost several times
// the time for a few per cent less.
#include <ctime>
#include <string>
#include <vector>

#include "core/Status.h"

namespace mrv {

class DeflateStream;

struct ZipSource {
    std::string entryName;  // bare name inside the archive
    std::string path;       // file to pack
};

// Writes a new archive (replacing any file of that name) holding exactly the
// given files, in order. The archive is built beside the target and renamed.
Status zipWrite(const std::string& archivePath, const std::vector<ZipSource>& files);

// An entry whose data is already deflated (level 1) by a finished stream.
struct ZipDeflatedSource {
    std::string entryName;
    const DeflateStream* stream = nullptr;
    time_t modified = 0;
};

// As zipWrite, copying each stream's Deflate data into the archive as it is.
Status zipWriteDeflated(const std::string& archivePath, const std::vector<ZipDeflatedSource>& entries);

// Extracts every entry into the folder (which must end with "/"), replacing
// files of the same name. Entry names with folder parts keep only their last
// component, so an archive cannot write outside the folder.
Status zipExtractAll(const std::string& archivePath, const std::string& folder,
                     std::vector<std::string>* extractedNames = nullptr);

// Names of the entries in archive order.
Status zipList(const std::string& archivePath, std::vector<std::string>& names);

}  // namespace mrv
