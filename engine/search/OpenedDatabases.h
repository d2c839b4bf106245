#pragma once
// Databases kept open between searches by a program that lives long and
// searches often (the desktop's search provider, asked at every keystroke):
// the mapped entry list, its folder table where the folders are now, and
// the copy of its names. Opening them is most of a quick search over 1 M
// entries (the copy's checksum alone reads 30 MB), while checking that they
// are still the files on disk costs a stat each.
//
// A kept database counts while its stamp is unchanged: the identities
// (device, inode, size, modification and change times) of its pack, entry
// list, folder table and volume record, and the mount table, which tells
// where its disk is. An index run replaces the files (new inodes), a disk
// plugged in or out changes the mount table; either way the next search
// opens the database anew. The mapped files stay valid while kept, even
// when replaced on disk: a mapping holds its inode.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/AppPaths.h"
#include "core/MappedFile.h"
#include "core/Text.h"
#include "indexing/FolderTable.h"
#include "search/NameCache.h"

namespace mrv {

class OpenedDatabases {
public:
    struct Opened {
        std::shared_ptr<const MappedFile> list;
        FolderTable folders;                     // relocated to where the disk is now
        std::shared_ptr<const NameCache> names;  // none until a search loaded or made it
    };

    // The files of `realName` and the mount table as they are now. Taken
    // before opening: a change while opening then makes the next search
    // open again rather than keep what it missed.
    static std::string stamp(const AppPaths& paths, TextView realName);

    // The database as opened under this stamp; null when it is not kept or
    // its files changed since (then it is let go).
    std::shared_ptr<Opened> find(TextView realName, const std::string& stamp);
    void keep(TextView realName, std::string stamp, std::shared_ptr<Opened> opened);
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<Text, std::pair<std::string, std::shared_ptr<Opened>>> kept_;
};

}  // namespace mrv
