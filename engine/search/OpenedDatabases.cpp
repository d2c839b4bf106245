#include "search/OpenedDatabases.h"

#include <fstream>
#include <iterator>

#include "catalogue/IndexFilePaths.h"
#include "indexing/VolumeRecord.h"

namespace mrv {

namespace {

void appendIdentity(std::string& out, const std::string& path) {
    MappedFile::Identity id;
    if (!MappedFile::identityOf(path, id)) {
        out += "-;";  // missing: a file that comes later changes the stamp
        return;
    }
    out += std::to_string(id.device) + ':' + std::to_string(id.inode) + ':' + std::to_string(id.size) + ':' +
           std::to_string(id.modifiedNs) + ':' + std::to_string(id.changedNs) + ';';
}

}  // namespace

std::string OpenedDatabases::stamp(const AppPaths& paths, TextView realName) {
    std::string out;
    for (const std::string& path : {packedFilePath(paths, realName), entryListPath(paths, realName),
                                    folderTablePath(paths, realName), volumeRecordPath(paths, realName)})
        appendIdentity(out, path);
    // The mount table as text: some kilobytes, read in microseconds, and
    // any mount or unmount changes it.
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
}

std::shared_ptr<OpenedDatabases::Opened> OpenedDatabases::find(TextView realName, const std::string& stamp) {
    std::lock_guard<std::mutex> g(mutex_);
    const auto it = kept_.find(Text(realName));
    if (it == kept_.end()) return nullptr;
    if (it->second.first != stamp) {
        kept_.erase(it);  // its mappings go with the last search that holds them
        return nullptr;
    }
    return it->second.second;
}

void OpenedDatabases::keep(TextView realName, std::string stamp, std::shared_ptr<Opened> opened) {
    std::lock_guard<std::mutex> g(mutex_);
    kept_[Text(realName)] = {std::move(stamp), std::move(opened)};
}

size_t OpenedDatabases::size() const {
    std::lock_guard<std::mutex> g(mutex_);
    return kept_.size();
}

}  // namespace mrv
