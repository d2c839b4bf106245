#pragma once
// Streams the lines of an entry list (<RealName>.dbt): UTF-16LE read in
// blocks of 1 MiB, lines ending at CR, LF or CR LF, each line exactly the
// UTF-16 units written (surrogate pairs and lone surrogates untouched). The
// byte-order mark stays at the front of the first line, the header, which is
// only searched for the version text. Only the current block and the part of a
// line that crosses a block end are held, so lists of millions of lines need
// no more memory than one block.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

class EntryListReader {
public:
    EntryListReader() = default;
    ~EntryListReader();
    EntryListReader(const EntryListReader&) = delete;
    EntryListReader& operator=(const EntryListReader&) = delete;

    // Opens the file for reading; the message names the file and the reason.
    Status open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    uint64_t fileSize() const { return fileSize_; }  // bytes, when opened

    // The next line, valid until the next call; false at the end of the file
    // (or on a read error, which ends the list like its end).
    bool next(TextView& line);

private:
    bool refill();

    int fd_ = -1;
    uint64_t fileSize_ = 0;
    std::vector<char16_t> buf_;  // units [pos_, end_) not yet returned
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool skipLf_ = false;   // the last line ended with CR at a block end
    unsigned char oddByte_ = 0;
    bool hasOddByte_ = false;
};

}  // namespace mrv
