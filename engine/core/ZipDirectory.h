#pragma once
// The directory at the end of a ZIP archive, read without libzip: every
// search compares the unpacked index files with the entries of their pack,
// and loading libzip (with the libraries it needs) cost more than a quick
// search itself. Single-disk archives, with or without ZIP64 records. Where
// an archive could be read two ways (a second end record hidden in a
// comment) libzip may choose otherwise: what is unpacked or imported is
// checked with zipEntries, which is libzip's reading.
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/Zip.h"

namespace mrv {

// The entries in directory order: names as stored, sizes (from the ZIP64
// field where the plain one is full), and the DOS time as local time.
// Fails, naming the file, where the archive has no directory that holds
// together.
Status readZipDirectory(const std::string& archivePath, std::vector<ZipEntryInfo>& entries);

}  // namespace mrv
