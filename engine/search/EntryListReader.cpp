/*
 * Reads a UTF-16LE list file line by line through one char16_t buffer. refill() keeps the
 * unreturned units at the front and appends the next read behind them. next() cuts lines at their
 * ends and treats CR LF as one end, even when the LF arrives in the next read. It returns views
 * into the buffer, which are valid only until the next call, because refill() moves the units and
 * may reallocate.
 */
#include "search/EntryListReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <bit>
#include <cstring>

#include "core/LineScan.h"

namespace mrv {

namespace {

constexpr size_t kBlockUnits = 512 * 1024;  // 1 MiB of UTF-16 per read

}  // namespace

EntryListReader::~EntryListReader() { close(); }

Status EntryListReader::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return Status::failure("cannot open " + path + ": " + std::strerror(errno) +
                               "; check that the file is readable");
    struct stat st;
    // fileSize_ is 0 when fstat fails or reports no bytes.
    fileSize_ = ::fstat(fd_, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    buf_.assign(kBlockUnits, 0);
    pos_ = end_ = 0;
    eof_ = skipLf_ = hasOddByte_ = false;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return Status::success();
}

void EntryListReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Swapping with an empty vector releases the buffer's memory, not just its contents.
    std::vector<char16_t>().swap(buf_);
    pos_ = end_ = 0;
}

// Moves the unreturned units to the front and reads more behind them; grows
// the buffer when one line fills it entirely.
bool EntryListReader::refill() {
    if (eof_ || fd_ < 0) return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, (end_ - pos_) * sizeof(char16_t));
        end_ -= pos_;
        pos_ = 0;
    }
    // After compaction, a buffer less than half a block from full gains another block. So a line
    // longer than the buffer still ends up whole in it.
    if (buf_.size() - end_ < kBlockUnits / 2) buf_.resize(buf_.size() + kBlockUnits);
    unsigned char* raw = reinterpret_cast<unsigned char*>(buf_.data() + end_);
    size_t have = 0;
    // A byte left over from the last read goes first, so that units stay on the file's byte pairs.
    if (hasOddByte_) {
        raw[0] = oddByte_;
        have = 1;
        hasOddByte_ = false;
    }
    const size_t room = (buf_.size() - end_) * sizeof(char16_t);
    ssize_t got;
    do {
        got = ::read(fd_, raw + have, room - have);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        eof_ = true;  // a lone last byte cannot form a unit and is dropped
        return false;
    }
    have += static_cast<size_t>(got);
    // With 7 bytes in hand, 3 units are kept, and the 7th byte waits for the next read.
    if (have % 2) {
        oddByte_ = raw[have - 1];
        hasOddByte_ = true;
        --have;
    }
    const size_t units = have / 2;
    // The file is little-endian, so on a big-endian host each unit's bytes are swapped.
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t k = 0; k < units; ++k) {
            char16_t& c = buf_[end_ + k];
            c = static_cast<char16_t>((c >> 8) | (c << 8));
        }
    }
    end_ += units;
    return true;
}

bool EntryListReader::next(TextView& line) {
    for (;;) {
        if (skipLf_ && pos_ < end_) {
            if (buf_[pos_] == u'\n') ++pos_;
            skipLf_ = false;
        }
        const char16_t* data = buf_.data();
        const size_t k = findLineEnd(data, pos_, end_);
        if (k < end_) {
            line = TextView(data + pos_, k - pos_);
            pos_ = k + 1;
            if (data[k] == u'\r') {
                if (pos_ < end_) {
                    if (data[pos_] == u'\n') ++pos_;
                } else {
                    skipLf_ = true;  // the LF may start the next block
                }
            }
            return true;
        }
        // When nothing more can be read, the remaining units are returned as a last line without a
        // line end.
        if (!refill()) {
            if (skipLf_) skipLf_ = false;
            if (pos_ < end_) {  // a last line without a line end
                line = TextView(buf_.data() + pos_, end_ - pos_);
                pos_ = end_;
                return true;
            }
            return false;
        }
    }
}

}  // namespace mrv
