#pragma once
// ZIP archives: packed index files and exchange archives, through libzip
// (loaded on first use, ZipLibrary). A search's quick look at a pack's
// entries goes without it (ZipDirectory).
// Entries have bare names (no folders) and are stored with Deflate level 1:
// packing runs after every index run, and higher levels cost several times
// the time for a few per cent less.
#include <atomic>
#include <cstdint>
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
// When `stop` turns true (a signal asked the process to end) the writing
// stops within about a megabyte and leaves no temporary file.
Status zipWrite(const std::string& archivePath, const std::vector<ZipSource>& files,
                const std::atomic<bool>* stop = nullptr);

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
// component, so an archive cannot write outside the folder. Each entry is
// streamed to a temporary file and renamed into place (AtomicFile): memory
// stays at one buffer whatever the entry's size, and a failure leaves the
// file of that name as it was. Extracted files get the entry's time. An
// entry that inflates past its declared size (stopped there at once), to
// another size, or to bytes that fail its CRC-32 fails the unpack; `damaged`
// then says the archive is at fault, not the disk. `stop` as for zipWrite:
// the entry being unpacked is dropped.
Status zipExtractAll(const std::string& archivePath, const std::string& folder,
                     std::vector<std::string>* extractedNames = nullptr, bool* damaged = nullptr,
                     const std::atomic<bool>* stop = nullptr);
// The same for the one entry named `entryName`, into `destPath`.
Status zipExtractEntry(const std::string& archivePath, const std::string& entryName, const std::string& destPath);

// The entry named `entryName`, unpacked into memory: the whole of it, or its
// first `limit` bytes.
Status zipReadEntry(const std::string& archivePath, const std::string& entryName, std::string& out,
                    size_t limit = SIZE_MAX);

// Names of the entries in archive order.
Status zipList(const std::string& archivePath, std::vector<std::string>& names);

struct ZipEntryInfo {
    std::string name;         // as stored
    uint64_t size = 0;        // unpacked bytes, as the archive declares them
    uint64_t packedSize = 0;
    time_t modified = 0;      // local time, two-second steps
    uint32_t crc = 0;         // CRC-32 of the unpacked bytes, as recorded
};
// The entries in archive order, from the archive's directory only, as
// libzip reads it: what an unpack of the archive will find. On failure
// `damaged` tells an archive that is none, or damaged, or missing from one
// this machine could not open (no permission, too many open files).
Status zipEntries(const std::string& archivePath, std::vector<ZipEntryInfo>& entries, bool* damaged = nullptr);

}  // namespace mrv
