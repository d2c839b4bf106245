#pragma once
// A file mapped into memory read-only, shared by whoever keeps a pointer to
// it. The index files are read this way: a search touches 90 MB of entry
// list per million entries, and mapping the page cache costs neither a copy
// nor memory of the process's own.
//
// The program replaces index files only by renaming a new file over the old
// one (AtomicFile), so a mapping always shows one whole file: the old one
// stays mapped until its last user lets go.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Status.h"

namespace mrv {

class MappedFile {
public:
    // How the mapping will be read, for the kernel's read-ahead.
    enum class Access { Sequential, Random };
    // Maps the whole file; an empty file gives an empty mapping.
    static Status open(const std::string& path, std::shared_ptr<const MappedFile>& out,
                       Access access = Access::Sequential);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* data() const { return data_; }
    size_t size() const { return size_; }
    std::string_view bytes() const { return {data_, size_}; }

    // Gives back the whole pages within bytes [from, to) that a scan is done
    // with (they stay in the page cache and are read in again if touched),
    // so a search's memory grows with what it found, not with what it read.
    void release(size_t from, size_t to) const;

    // Whether the page holding byte `at` is in memory now.
    bool resident(size_t at) const;
    // Asks for the pages of bytes [from, to) without waiting for them: reads
    // asked for together reach the disk together, instead of one at a time
    // as each page is first touched.
    void willNeed(size_t from, size_t to) const;

    // Which file was mapped, as it was when mapped: what a copy derived from
    // it records, to know it still belongs to this very file.
    struct Identity {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0, changedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    const Identity& identity() const { return identity_; }
    // The identity of the file at `path` now, as a mapping of it would
    // record it; false when it cannot be looked at.
    static bool identityOf(const std::string& path, Identity& out);

private:
    MappedFile() = default;
    const char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    Identity identity_;
};

}  // namespace mrv
