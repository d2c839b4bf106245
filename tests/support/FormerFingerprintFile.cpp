/*
 * Converts a layout-2 fingerprint file, read in place, into the older single-path layout. Records
 * are sorted by name and written as fixed-width host-order fields, then a length and the folder
 * and name bytes joined. A trailer follows with the record count, the list identity, and an XXH3
 * checksum of every byte before it. The file at the path is then overwritten.
 */
#include "support/FormerFingerprintFile.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "indexing/FingerprintFile.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

template <typename T>
void put(std::string& out, T value) {
    // Copying through memcpy appends the value's raw host-order bytes, whatever its alignment.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace

void rewriteInFormerLayout(const std::string& path) {
    FingerprintFile file;
    ASSERT_TRUE(FingerprintFile::read(path, file).ok());
    ASSERT_EQ(file.layout(), 2);
    std::vector<FingerprintRecord> records;
    for (size_t i = 0; i < file.size(); ++i) records.push_back(file.at(i));
    // Stable, so records with equal names keep their order from the file.
    std::stable_sort(records.begin(), records.end(),
                     [](const FingerprintRecord& a, const FingerprintRecord& b) { return a.name < b.name; });
    std::string out("MRVFPR1\n");
    for (const FingerprintRecord& r : records) {
        put<uint64_t>(out, r.entry);
        put<int64_t>(out, r.stamp.size);
        put<int64_t>(out, r.stamp.modified.seconds);
        put<uint32_t>(out, static_cast<uint32_t>(r.stamp.modified.nanoseconds));
        put<int64_t>(out, r.stamp.changed.seconds);
        put<uint32_t>(out, static_cast<uint32_t>(r.stamp.changed.nanoseconds));
        put<uint64_t>(out, r.stamp.inode);
        put<uint8_t>(out, r.inodeStable ? 1 : 0);
        put<uint64_t>(out, r.print.high);
        put<uint64_t>(out, r.print.low);
        // The former layout stores one whole path, so its length is the folder and name lengths
        // added.
        put<uint32_t>(out, static_cast<uint32_t>(r.folder.size() + r.name.size()));
        out.append(r.folder);
        out.append(r.name);
    }
    put<uint64_t>(out, records.size());
    put<uint32_t>(out, file.identity().listCrc);
    put<uint64_t>(out, file.identity().listSize);
    put<uint64_t>(out, XXH3_64bits(out.data(), out.size()));
    file = FingerprintFile();
    writeFile(path, out);
}

}  // namespace mrv::test
