#include "core/Zip.h"

#include <zip.h>

#include <cstdio>
#include <random>
#include <unistd.h>

#include "core/TextFile.h"

namespace mrv {
namespace {

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string baseName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

Status zipWrite(const std::string& archivePath, const std::vector<ZipSource>& files) {
    // A fresh name beside the target: the rename is atomic and no file of the
    // user's is overwritten on the way.
    std::string tmp;
    int code = 0;
    zip_t* archive = nullptr;
    for (int attempt = 0; attempt < 100 && !archive; ++attempt) {
        tmp = archivePath + ".tmp" + std::to_string(std::random_device{}() % 1000000);
        archive = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
        if (!archive && code != ZIP_ER_EXISTS) break;
    }
    if (!archive) return Status::failure("cannot create " + archivePath + ": " + zipErrorText(code));
    for (const ZipSource& f : files) {
        zip_source_t* src = zip_source_file(archive, f.path.c_str(), 0, -1);
        if (!src) {
            std::string why = zip_strerror(archive);
            zip_discard(archive);
            return Status::failure("cannot pack " + f.path + " into " + archivePath + ": " + why);
        }
        zip_int64_t index = zip_file_add(archive, f.entryName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            std::string why = zip_strerror(archive);
            zip_source_free(src);
            zip_discard(archive);
            return Status::failure("cannot pack " + f.path + " into " + archivePath + ": " + why);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(archive) != 0) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        ::unlink(tmp.c_str());
        return Status::failure("cannot write " + archivePath + ": " + why);
    }
    if (files.empty()) {
        // libzip writes no file for an empty archive; an empty ZIP is 22 bytes.
        static const char kEmpty[22] = {'P', 'K', 5, 6};
        Status s = writeFileAtomic(tmp, std::string_view(kEmpty, sizeof kEmpty));
        if (!s) return s;
    }
    if (std::rename(tmp.c_str(), archivePath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return Status::failure("cannot replace " + archivePath);
    }
    return Status::success();
}

Status zipList(const std::string& archivePath, std::vector<std::string>& names) {
    names.clear();
    int code = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
    if (!archive) return Status::failure("cannot open " + archivePath + ": " + zipErrorText(code));
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names.push_back(name ? name : "");
    }
    zip_discard(archive);
    return Status::success();
}

Status zipExtractAll(const std::string& archivePath, const std::string& folder,
                     std::vector<std::string>* extractedNames) {
    int code = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) return Status::failure("cannot unpack " + archivePath + ": " + zipErrorText(code));
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string name = baseName(rawName ? rawName : "");
        if (name.empty() || name == "." || name == "..") continue;  // folder entries
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            std::string why = zip_strerror(archive);
            zip_discard(archive);
            return Status::failure("cannot unpack " + name + " from " + archivePath + ": " + why);
        }
        std::string bytes;
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
        bool readFailed = n < 0;
        std::string why = readFailed ? zip_file_strerror(file) : "";
        zip_fclose(file);
        if (readFailed) {
            zip_discard(archive);
            return Status::failure("cannot unpack " + name + " from " + archivePath + ": " + why);
        }
        Status s = writeFileAtomic(folder + name, bytes);
        if (!s) {
            zip_discard(archive);
            return s;
        }
        if (extractedNames) extractedNames->push_back(name);
    }
    zip_discard(archive);
    return Status::success();
}

}  // namespace mrv
