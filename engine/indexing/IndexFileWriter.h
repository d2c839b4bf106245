#pragma once
// Writes one database's entry list and folder table during an index run, and
// puts them in place at its end (layouts in IndexEntry.h and FolderTable.h).
//
// Crash safety: the new pair is written under temporary names beside the old
// one (AtomicFile), and only a complete pair replaces it. The old <RealName>
// .dbt, .prt and .dbp stay whole and in use until `commit`, whatever happens
// before: a kill, a power cut, a full disk. A failed or abandoned run leaves
// no temporary file behind (a killed one's are removed later, Leftovers.h).
//
// The first write starts both files (the entry list with the mark FF FE, the
// header line and the first lines; the folder table with the mark and its
// lines so far); every later write appends the new entry lines and the folder
// lines added since, the folder table only ever growing during a run.
//
// `commit`, under the databases folder's exclusive lock (IndexFolderLock):
//   1. flush both files to the disk, then rename the folder table and then
//      the entry list over the old ones;
//   2. pack the pair anew as <RealName>.next.dbp: exactly <RealName>.dbt
//      then <RealName>.prt, bare names, Deflate level 1. Every byte written
//      was also deflated at once by an IndexPacker, so this only assembles
//      the archive (under a temporary name renamed at the end);
//   3. give the old pack the name <RealName>.replaced.dbp, rename the new
//      one to <RealName>.dbp, and the replaced one to .previous.dbp (the
//      changes between two runs are listed from it);
//   4. record the three files as checked (UnpackedIndex.h).
// A kill between the steps leaves a pair that differs from its pack; readers
// check the pair against the pack before they use it (UnpackedIndex.h) and
// unpack it again, so they always see one whole index.
#include <memory>
#include <string>

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/Status.h"
#include "core/Text.h"

namespace mrv {

class IndexPacker;

class IndexFileWriter {
public:
    IndexFileWriter(const AppPaths& paths, TextView realName);
    ~IndexFileWriter();

    // `entryLines` and `folderLines` are whole lines, each ending with CR LF.
    Status write(TextView entryLines, TextView folderLines);
    bool started() const { return entries_.isOpen(); }
    // Puts the pair in place and packs it (see above).
    Status commit();
    // Drops what was written; the old index stays as it was.
    void abandon();

    const std::string& entryListPath() const { return entryListPath_; }

    // Completes or drops what a run killed in step 3 left (see above); a
    // writer calls it before it starts a database.
    static void finishInterruptedCommit(const AppPaths& paths, TextView realName);

private:
    Status failure(const Status& s) const;
    Status putPackInPlace() const;

    std::string databases_, stem_;
    std::string entryListPath_, folderTablePath_, packedPath_, previousPath_, nextPath_, replacedPath_;
    AppPaths paths_;
    Text realName_;
    AtomicFile entries_, folders_;
    std::unique_ptr<IndexPacker> packer_;
};

}  // namespace mrv
