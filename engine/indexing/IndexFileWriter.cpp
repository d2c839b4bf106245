#include "indexing/IndexFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <ctime>

#include "catalogue/IndexFilePaths.h"
#include "catalogue/IndexFolderLock.h"
#include "catalogue/UnpackedIndex.h"
#include "core/FaultPoint.h"
#include "core/TextFile.h"
#include "indexing/IndexEntry.h"
#include "indexing/IndexPacker.h"

namespace mrv {
namespace {

// UTF-16LE bytes of a text, without a copy on little-endian machines.
class Utf16LeBytes {
public:
    explicit Utf16LeBytes(TextView text) {
        if constexpr (std::endian::native == std::endian::little) {
            data_ = reinterpret_cast<const char*>(text.data());
            size_ = text.size() * 2;
        } else {
            copy_.reserve(text.size() * 2);
            for (char16_t c : text) {
                copy_.push_back(static_cast<char>(c & 0xFF));
                copy_.push_back(static_cast<char>(c >> 8));
            }
            data_ = copy_.data();
            size_ = copy_.size();
        }
    }
    std::string_view bytes() const { return {data_, size_}; }

private:
    std::string copy_;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

constexpr std::string_view kMark("\xFF\xFE", 2);

time_t modifiedAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : time(nullptr);
}

}  // namespace

IndexFileWriter::IndexFileWriter(const AppPaths& paths, TextView realName)
    : databases_(paths.databases), stem_(toFsName(realName)), entryListPath_(mrv::entryListPath(paths, realName)),
      folderTablePath_(mrv::folderTablePath(paths, realName)), packedPath_(mrv::packedFilePath(paths, realName)),
      previousPath_(mrv::previousPackedFilePath(paths, realName)),
      nextPath_(mrv::nextPackedFilePath(paths, realName)), replacedPath_(mrv::replacedPackedFilePath(paths, realName)),
      paths_(paths), realName_(realName) {}

IndexFileWriter::~IndexFileWriter() = default;

// Whether a failure came from a lack of memory, which free space or rights
// do not help: in our words, the system's, or libzip's.
static bool wantsMemory(const std::string& message) {
    for (const char* words : {"not enough memory", "Cannot allocate memory", "Malloc failure"})
        if (message.find(words) != std::string::npos) return true;
    return false;
}

Status IndexFileWriter::failure(const Status& s) const {
    const bool hadIndex = fileExists(packedPath_) || fileExists(entryListPath_);
    return Status::failure(s.message() +
                           (hadIndex ? "; the previous index stays in use." : "; there was no previous index.") +
                           (wantsMemory(s.message()) ? " Close some programs (or raise the limit, ulimit -v), then "
                                                       "index again."
                                                     : " Free space or fix the rights of " + databases_ +
                                                           ", then index again."));
}

void IndexFileWriter::abandon() {
    packer_.reset();
    entries_.abandon();
    folders_.abandon();
}

Status IndexFileWriter::write(TextView entryLines, TextView folderLines) {
    const Utf16LeBytes entries(entryLines), folders(folderLines);
    Status s = Status::success();
    if (!started()) {
        Text headerLine(kEntryListHeader);
        headerLine += u"\r\n";
        const Utf16LeBytes header(headerLine);
        s = entries_.open(entryListPath_);
        if (s) s = folders_.open(folderTablePath_);
        if (s) s = entries_.write(kMark);
        if (s) s = entries_.write(header.bytes());
        if (s) s = folders_.write(kMark);
        if (!s) {
            abandon();
            return failure(s);
        }
        packer_ = std::make_unique<IndexPacker>(databases_);
        packer_->add(IndexPacker::EntryList, kMark);
        packer_->add(IndexPacker::EntryList, header.bytes());
        packer_->add(IndexPacker::FolderTable, kMark);
    }
    s = entries_.write(entries.bytes());
    if (s) s = folders_.write(folders.bytes());
    if (!s) {
        abandon();
        return failure(s);
    }
    packer_->add(IndexPacker::EntryList, entries.bytes());
    packer_->add(IndexPacker::FolderTable, folders.bytes());
    faultPoint("index: batch written");
    return s;
}

Status IndexFileWriter::putPackInPlace() const {
    // The new pack is whole under its own name before anything is renamed;
    // the old one gets a second name (a hard link, or a copy where the file
    // system has none) and the new one replaces it; then that second name
    // becomes .previous.dbp. A kill before the new pack is in place leaves
    // the next name, which finishInterruptedCommit drops; one after it
    // leaves the replaced name, which it renames on: either way the current
    // and the previous generation are two different runs, never one twice.
    const bool hadPack = fileExists(packedPath_);
    if (hadPack) {
        ::unlink(replacedPath_.c_str());
        // Only a help for listing changes: without it the run still counts.
        if (::link(packedPath_.c_str(), replacedPath_.c_str()) != 0)
            (void)copyFileReplacing(packedPath_, replacedPath_);
    }
    faultPoint("index: previous pack kept");
    if (::rename(nextPath_.c_str(), packedPath_.c_str()) != 0) {
        const int error = errno;
        ::unlink(nextPath_.c_str());
        ::unlink(replacedPath_.c_str());
        return Status::failure("cannot rename " + nextPath_ + " to " + packedPath_ + ": " + systemErrorText(error));
    }
    faultPoint("index: new pack in place");
    if (hadPack && fileExists(replacedPath_)) ::rename(replacedPath_.c_str(), previousPath_.c_str());
    return Status::success();
}

void IndexFileWriter::finishInterruptedCommit(const AppPaths& paths, TextView realName) {
    if (!isSafeFileStem(realName)) return;
    const std::string next = nextPackedFilePath(paths, realName), replaced = replacedPackedFilePath(paths, realName);
    if (!fileExists(next) && !fileExists(replaced)) return;
    IndexFolderLock lock(paths.databases, IndexFolderLock::Exclusive);
    if (fileExists(next)) {
        // Killed before its pack went in place: the run did not happen.
        ::unlink(next.c_str());
        ::unlink(replaced.c_str());
    } else if (fileExists(replaced)) {
        ::rename(replaced.c_str(), previousPackedFilePath(paths, realName).c_str());
    }
}

Status IndexFileWriter::commit() {
    if (!started()) return failure(Status::failure("cannot pack " + entryListPath_ + ": nothing was written to it"));
    IndexFolderLock lock(databases_, IndexFolderLock::Exclusive);
    faultPoint("index: before the renames");
    // The folder table first: until the entry list follows, the pair differs
    // from its pack and a reader unpacks the old one again.
    Status s = folders_.commit();
    faultPoint("index: between the renames");
    if (s) s = entries_.commit();
    if (!s) {
        abandon();
        return failure(s);
    }
    faultPoint("index: before packing");
    ::unlink(nextPath_.c_str());
    s = packer_->finish(nextPath_, {stem_ + ".dbt", modifiedAt(entryListPath_)},
                        {stem_ + ".prt", modifiedAt(folderTablePath_)});
    packer_.reset();
    faultPoint("index: packed");
    if (s) s = putPackInPlace();
    if (s) {
        recordCheckedPair(paths_, realName_);
        return s;
    }
    // Readers take a pair that differs from its pack for a damaged one and
    // unpack the previous index again; without a previous pack the pair
    // would be an index that the next start no longer has.
    if (!fileExists(packedPath_)) {
        ::unlink(entryListPath_.c_str());
        ::unlink(folderTablePath_.c_str());
    }
    return failure(s);
}

}  // namespace mrv
