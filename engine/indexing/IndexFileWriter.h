#pragma once
// Writes one database's entry list and folder table during an index run, and
// packs them at its end (layouts in IndexEntry.h and FolderTable.h).
//
// The first write of a run creates both files anew: the entry list with the
// mark FF FE, the header line and the first lines; the folder table with the
// mark and its lines so far. Every later write appends the new entry lines
// and the folder lines added since: the folder table only ever grows during a
// run, so appending leaves the same bytes as rewriting it whole, without
// writing a million-folder table two hundred times. A later write never
// creates a file: one removed during the run is reported, not silently
// restarted without its header.
//
// The packed file <RealName>.dbp holds exactly <RealName>.dbt then
// <RealName>.prt, bare names, Deflate level 1. Every byte written is also
// deflated at once by an IndexPacker, so `pack` only assembles the archive.
// It is built under a temporary name and renamed, so until the end of a run
// (or after a crash or a failed write) the previous packed file is the
// complete index.
#include <memory>
#include <string>

#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

class IndexPacker;

class IndexFileWriter {
public:
    IndexFileWriter(std::string entryListPath, std::string folderTablePath);
    ~IndexFileWriter();

    // `entryLines` and `folderLines` are whole lines, each ending with CR LF.
    Status write(TextView entryLines, TextView folderLines);
    bool started() const { return started_; }
    // Packs what was written into `packedPath` (see above).
    Status pack(const std::string& packedPath, TextView realName);

    const std::string& entryListPath() const { return entryListPath_; }
    const std::string& folderTablePath() const { return folderTablePath_; }

private:
    std::string entryListPath_, folderTablePath_;
    bool started_ = false;
    std::unique_ptr<IndexPacker> packer_;
};

}  // namespace mrv
