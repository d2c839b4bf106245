#include "indexing/IndexFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "indexing/IndexPacker.h"
#include "indexing/IndexEntry.h"

namespace mrv {
namespace {

std::string reason(int err) {
    if (err == ENOSPC) return "the disk is full";
    if (err == EFBIG) return "the file is too large for this system";
    return std::strerror(err);
}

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
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    std::string copy_;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

Status writeAll(int fd, const std::string& path, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Status::failure("cannot write " + path + ": " + reason(errno) +
                                   "; the previous packed index is unchanged. Free space or fix the "
                                   "folder's rights and index again.");
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return Status::success();
}

// Creates (truncate) or appends to a file and writes the parts in order.
Status writeParts(const std::string& path, bool create, std::initializer_list<std::string_view> parts) {
    int flags = O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : O_APPEND);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        if (!create && errno == ENOENT)
            return Status::failure("cannot append to " + path +
                                   ": the file was removed during the index run; index the database again.");
        return Status::failure("cannot " + std::string(create ? "create " : "open ") + path + ": " +
                               reason(errno) + "; the previous packed index is unchanged.");
    }
    Status s = Status::success();
    for (std::string_view part : parts) {
        s = writeAll(fd, path, part.data(), part.size());
        if (!s) break;
    }
    if (::close(fd) != 0 && s)
        s = Status::failure("cannot write " + path + ": " + reason(errno) + "; the previous packed index is unchanged.");
    return s;
}

constexpr std::string_view kMark("\xFF\xFE", 2);

}  // namespace

IndexFileWriter::IndexFileWriter(std::string entryListPath, std::string folderTablePath)
    : entryListPath_(std::move(entryListPath)), folderTablePath_(std::move(folderTablePath)) {}

IndexFileWriter::~IndexFileWriter() = default;

Status IndexFileWriter::write(TextView entryLines, TextView folderLines) {
    Utf16LeBytes entries(entryLines), folders(folderLines);
    std::string_view entryBytes(entries.data(), entries.size());
    std::string_view folderBytes(folders.data(), folders.size());
    if (!started_) {
        Text headerLine(kEntryListHeader);
        headerLine += u"\r\n";
        Utf16LeBytes header(headerLine);
        Status s = writeParts(entryListPath_, true, {kMark, std::string_view(header.data(), header.size()), entryBytes});
        if (!s) return s;
        s = writeParts(folderTablePath_, true, {kMark, folderBytes});
        if (!s) return s;
        started_ = true;
        size_t slash = entryListPath_.find_last_of('/');
        packer_ = std::make_unique<IndexPacker>(slash == std::string::npos ? "." : entryListPath_.substr(0, slash));
        packer_->add(IndexPacker::EntryList, kMark);
        packer_->add(IndexPacker::EntryList, std::string_view(header.data(), header.size()));
        packer_->add(IndexPacker::EntryList, entryBytes);
        packer_->add(IndexPacker::FolderTable, kMark);
        packer_->add(IndexPacker::FolderTable, folderBytes);
        return s;
    }
    Status s = writeParts(entryListPath_, false, {entryBytes});
    if (!s) return s;
    packer_->add(IndexPacker::EntryList, entryBytes);
    if (folderBytes.empty()) return s;
    s = writeParts(folderTablePath_, false, {folderBytes});
    if (s) packer_->add(IndexPacker::FolderTable, folderBytes);
    return s;
}

namespace {

time_t modifiedAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : time(nullptr);
}

}  // namespace

Status IndexFileWriter::pack(const std::string& packedPath, TextView realName) {
    if (!packer_) return Status::failure("cannot pack " + entryListPath_ + ": nothing was written to it.");
    std::string stem = toFsName(realName);
    Status s = packer_->finish(packedPath, {stem + ".dbt", modifiedAt(entryListPath_)},
                               {stem + ".prt", modifiedAt(folderTablePath_)});
    packer_.reset();
    if (!s) return Status::failure(s.message() + " The previous packed index is unchanged.");
    return s;
}

}  // namespace mrv
