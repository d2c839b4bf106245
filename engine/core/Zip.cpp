#include "core/Zip.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/DataFileOpen.h"
#include "core/DeflateStream.h"
#include "core/FaultPoint.h"
#include "core/ZipLibrary.h"

namespace mrv {
namespace {

const ZipLibrary& zl() { return zipLibrary(); }

// libzip's reason for a failed zip_open. When the system refused the open
// or read (errno still holds why), or memory ran out, the reason in the
// user's words.
std::string zipErrorText(int code, int err = 0) {
    if ((code == ZIP_ER_OPEN || code == ZIP_ER_READ) && err != 0) return systemErrorText(err);
    if (code == ZIP_ER_MEMORY) return systemErrorText(ENOMEM);
    zip_error_t error;
    zl().zip_error_init_with_code(&error, code);
    std::string text = zl().zip_error_strerror(&error);
    zl().zip_error_fini(&error);
    return text;
}

// Why an archive, or a file in it, failed: libzip's words, or ours when
// memory ran out (libzip's are "Malloc failure"). Some failures of
// zip_close record no error at all, only errno (`err`, read right after).
std::string archiveErrorText(zip_t* archive, int err = 0) {
    const int code = zl().zip_error_code_zip(zl().zip_get_error(archive));
    if (code == ZIP_ER_MEMORY) return systemErrorText(ENOMEM);
    if (code == ZIP_ER_OK && err != 0) return systemErrorText(err);
    return zl().zip_strerror(archive);
}

std::string archiveErrorText(zip_file_t* file) {
    if (zl().zip_error_code_zip(zl().zip_file_get_error(file)) == ZIP_ER_MEMORY) return systemErrorText(ENOMEM);
    return zl().zip_file_strerror(file);
}

std::string baseName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// libzip reads through fopen: a FIFO where an archive belongs would block
// it for ever, so only a regular file gets that far.
// `code` gets libzip's error (ZIP_ER_OPEN for a file that is no archive file).
zip_t* openArchive(const std::string& path, int flags, std::string& why, int* code = nullptr) {
    const int fd = openDataFile(path, O_RDONLY);
    if (fd < 0) {
        why = dataFileErrorText(errno);
        if (code) *code = ZIP_ER_OPEN;
        return nullptr;
    }
    ::close(fd);
    int zipCode = 0;
    errno = 0;
    zip_t* archive = zl().zip_open(path.c_str(), flags, &zipCode);
    const int openErr = errno;
    if (!archive) why = zipErrorText(zipCode, openErr);
    if (code) *code = zipCode;
    return archive;
}

// libzip asks this while it writes the archive; non-zero cancels.
int stopRequested(zip_t*, void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

constexpr const char* kStopped = "stopped before it was whole";

// The archive's bytes go straight into our own temporary file. libzip's file
// source would write a second temporary file beside it, named by OpenSSL's
// random generator, which crashes when memory runs out (libcrypto 3 leaves
// a lock it could not allocate null and takes it).
struct ArchiveFile {
    int fd = -1;
    int err = 0;  // errno of the first failed write
    zip_error_t error{};
};

zip_int64_t archiveFileCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* f = static_cast<ArchiveFile*>(state);
    const auto failed = [&](int code, int err) {
        if (f->err == 0) f->err = err;
        zl().zip_error_set(&f->error, code, err);
        return zip_int64_t{-1};
    };
    switch (command) {
    case ZIP_SOURCE_STAT:
        // A new archive: nothing to read. libzip takes ENOENT for "not there";
        // not a failed write, so not the reason a later failure gives.
        zl().zip_error_set(&f->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_REMOVE:  // no entries: the caller writes the empty archive
        if (::ftruncate(f->fd, 0) != 0 || ::lseek(f->fd, 0, SEEK_SET) != 0) return failed(ZIP_ER_WRITE, errno);
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        for (zip_uint64_t done = 0; done < length;) {
            const ssize_t n = ::write(f->fd, bytes + done, static_cast<size_t>(length - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed(ZIP_ER_WRITE, errno);
            done += static_cast<zip_uint64_t>(n);
        }
        return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        if (length < sizeof(zip_source_args_seek_t)) return failed(ZIP_ER_INVAL, 0);
        const auto* seek = static_cast<const zip_source_args_seek_t*>(data);
        if (::lseek(f->fd, static_cast<off_t>(seek->offset), seek->whence) < 0) return failed(ZIP_ER_SEEK, errno);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (at < 0) return failed(ZIP_ER_TELL, errno);
        return static_cast<zip_int64_t>(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:  // the caller removes the file
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:  // the state belongs to the caller
        return 0;
    case ZIP_SOURCE_ERROR:
        return zl().zip_error_to_data(&f->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        return failed(ZIP_ER_OPNOTSUPP, 0);
    }
}

// Builds an archive under a fresh name beside the target and renames it: the
// rename is atomic and no file of the user's is overwritten on the way.
// `addEntries` adds the entries; it returns an empty text or why it failed.
Status writeArchive(const std::string& archivePath, bool empty,
                    const std::function<std::string(zip_t*)>& addEntries, const std::atomic<bool>* stop = nullptr) {
    AtomicFile out;
    if (Status s = out.open(archivePath); !s) return s;
    ArchiveFile file;
    file.fd = out.fd();
    zl().zip_error_init(&file.error);
    struct ErrorFini {
        zip_error_t* e;
        ~ErrorFini() { zl().zip_error_fini(e); }
    } errorFini{&file.error};
    zip_error_t openError;
    zl().zip_error_init(&openError);
    zip_source_t* source = zl().zip_source_function_create(archiveFileCommand, &file, &openError);
    zip_t* archive = source ? zl().zip_open_from_source(source, ZIP_CREATE, &openError) : nullptr;
    if (!archive) {
        if (source) zl().zip_source_free(source);
        const std::string why = zl().zip_error_strerror(&openError);
        zl().zip_error_fini(&openError);
        return Status::failure("cannot create " + archivePath + ": " + why);
    }
    zl().zip_error_fini(&openError);
    std::string failed = addEntries(archive);
    if (!failed.empty()) {
        zl().zip_discard(archive);
        return Status::failure(failed);
    }
    if (stop)
        zl().zip_register_cancel_callback_with_state(archive, stopRequested, nullptr,
                                                     const_cast<std::atomic<bool>*>(stop));
    errno = 0;
    if (zl().zip_close(archive) != 0) {
        const int closeErr = errno;
        std::string why = stop && stop->load() ? kStopped
                          : file.err != 0       ? systemErrorText(file.err)
                                                : archiveErrorText(archive, closeErr);
        zl().zip_discard(archive);
        return Status::failure("cannot write " + archivePath + ": " + why);
    }
    if (empty) {
        // libzip writes nothing for an empty archive; an empty ZIP is 22 bytes.
        static const char kEmpty[22] = {'P', 'K', 5, 6};
        if (Status s = out.write(std::string_view(kEmpty, sizeof kEmpty)); !s) return s;
    }
    if (stop && stop->load()) return Status::failure("cannot write " + archivePath + ": " + kStopped);
    faultPoint("zip: written, not renamed");
    // On the disk before it takes the old archive's place: after a power
    // cut the name holds the old archive or the whole new one.
    return out.commit();
}

std::string addEntry(zip_t* archive, const std::string& entryName, zip_source_t* src, const std::string& what,
                     const std::string& archivePath) {
    if (!src) return "cannot pack " + what + " into " + archivePath + ": " + archiveErrorText(archive);
    zip_int64_t index = zl().zip_file_add(archive, entryName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        std::string why = archiveErrorText(archive);
        zl().zip_source_free(src);
        return "cannot pack " + what + " into " + archivePath + ": " + why;
    }
    zl().zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    return {};
}

// Hands libzip an entry's Deflate data as it stands, with the sizes and
// CRC-32: libzip copies it into the archive without packing it again.
struct DeflatedReader {
    ZipDeflatedSource entry;
    uint64_t at = 0;
    zip_error_t error{};
};

zip_int64_t readDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* r = static_cast<DeflatedReader*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        r->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        uint64_t left = r->entry.stream->compressedSize() - r->at;
        size_t want = static_cast<size_t>(std::min<uint64_t>(left, length));
        ssize_t n;
        do n = ::pread(r->entry.stream->fd(), data, want, static_cast<off_t>(r->at));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            zl().zip_error_set(&r->error, ZIP_ER_READ, errno);
            return -1;
        }
        r->at += static_cast<uint64_t>(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zl().zip_stat_init(st);
        st->size = r->entry.stream->size();
        st->comp_size = r->entry.stream->compressedSize();
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = r->entry.stream->crc();
        st->mtime = r->entry.modified;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zl().zip_error_to_data(&r->error, data, length);
    case ZIP_SOURCE_FREE:
        zl().zip_error_fini(&r->error);
        delete r;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zl().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zl().zip_error_set(&r->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

Status zipWrite(const std::string& archivePath, const std::vector<ZipSource>& files,
                const std::atomic<bool>* stop) {
    if (Status s = loadZipLibrary(archivePath); !s) return s;
    return writeArchive(
        archivePath, files.empty(),
        [&](zip_t* archive) {
            for (const ZipSource& f : files) {
                std::string failed = addEntry(archive, f.entryName, zl().zip_source_file(archive, f.path.c_str(), 0, -1),
                                              f.path, archivePath);
                if (!failed.empty()) return failed;
            }
            return std::string();
        },
        stop);
}

Status zipWriteDeflated(const std::string& archivePath, const std::vector<ZipDeflatedSource>& entries) {
    if (Status s = loadZipLibrary(archivePath); !s) return s;
    return writeArchive(archivePath, entries.empty(), [&](zip_t* archive) {
        for (const ZipDeflatedSource& e : entries) {
            auto* reader = new DeflatedReader{e};
            zl().zip_error_init(&reader->error);
            zip_source_t* src = zl().zip_source_function(archive, readDeflated, reader);
            if (!src) delete reader;
            std::string failed = addEntry(archive, e.entryName, src, e.entryName, archivePath);
            if (!failed.empty()) return failed;
        }
        return std::string();
    });
}

Status zipList(const std::string& archivePath, std::vector<std::string>& names) {
    names.clear();
    std::vector<ZipEntryInfo> entries;
    Status s = zipEntries(archivePath, entries);
    for (ZipEntryInfo& e : entries) names.push_back(std::move(e.name));
    return s;
}

namespace {

// Failures of zip_open that lie with this machine, not the archive.
bool machineFault(int code) { return code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_MEMORY; }

}  // namespace

Status zipEntries(const std::string& archivePath, std::vector<ZipEntryInfo>& entries, bool* damaged) {
    entries.clear();
    if (damaged) *damaged = false;
    if (Status s = loadZipLibrary(archivePath); !s) return s;
    std::string why;
    int code = 0;
    zip_t* archive = openArchive(archivePath, ZIP_RDONLY, why, &code);
    if (!archive) {
        if (damaged) *damaged = !machineFault(code);
        return Status::failure("cannot open " + archivePath + ": " + why);
    }
    const zip_int64_t count = zl().zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zl().zip_stat_init(&st);
        ZipEntryInfo e;
        if (zl().zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) == 0) {
            e.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
            e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            e.packedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
            e.modified = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
            e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        }
        entries.push_back(std::move(e));
    }
    zl().zip_discard(archive);
    return Status::success();
}

namespace {

// Streams entry `index` of an open archive into `destPath`. The archive's
// word on an entry is not taken: one that inflates past the size it declares
// stops there (the free-space and ratio checks of an import rest on the
// declared sizes, and a lying entry would fill the disk), and the bytes must
// come to the declared size (libzip checks the CRC-32 at the entry's end).
// `damaged` tells a fault of the archive from one of the disk written to.
Status extractEntry(zip_t* archive, zip_uint64_t index, const std::string& label, const std::string& destPath,
                    bool* damaged, const std::atomic<bool>* stop) {
    auto bad = [&](const std::string& why) {
        if (damaged) *damaged = true;
        return Status::failure("cannot unpack " + label + ": " + why + "; the archive is damaged");
    };
    zip_stat_t st;
    zl().zip_stat_init(&st);
    if (zl().zip_stat_index(archive, index, 0, &st) != 0) return bad(archiveErrorText(archive));
    const bool haveTime = st.valid & ZIP_STAT_MTIME;
    zip_file_t* file = zl().zip_fopen_index(archive, index, 0);
    if (!file) return bad(archiveErrorText(archive));
    AtomicFile out;
    Status s = out.open(destPath);
    std::vector<char> buffer(1 << 20);
    zip_int64_t n = 0;
    uint64_t total = 0;
    while (s && (n = zl().zip_fread(file, buffer.data(), buffer.size())) > 0) {
        if (stop && stop->load()) {
            s = Status::failure("cannot unpack " + label + ": " + kStopped);
            break;
        }
        total += static_cast<uint64_t>(n);
        if ((st.valid & ZIP_STAT_SIZE) && total > st.size) {
            s = bad("it inflates to more than the " + std::to_string(st.size) + " bytes it declares");
            break;
        }
        s = out.write(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    if (s && n < 0) s = bad(archiveErrorText(file));
    zl().zip_fclose(file);
    if (s && (st.valid & ZIP_STAT_SIZE) && total != st.size)
        s = bad("it inflates to " + std::to_string(total) + " bytes where it declares " + std::to_string(st.size));
    if (s && haveTime) {
        const struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        ::futimens(out.fd(), times);
    }
    // Unpacked files can always be made again from their archive: no flush
    // to the disk needed.
    if (s) s = out.commit(false);
    return s;
}

}  // namespace

Status zipExtractEntry(const std::string& archivePath, const std::string& entryName, const std::string& destPath) {
    if (Status s = loadZipLibrary(archivePath); !s) return s;
    std::string why;
    zip_t* archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, why);
    if (!archive) return Status::failure("cannot unpack " + archivePath + ": " + why);
    const zip_int64_t index = zl().zip_name_locate(archive, entryName.c_str(), ZIP_FL_ENC_RAW);
    Status s = index < 0 ? Status::failure(archivePath + " holds no " + entryName)
                         : extractEntry(archive, static_cast<zip_uint64_t>(index), entryName + " from " + archivePath,
                                        destPath, nullptr, nullptr);
    zl().zip_discard(archive);
    return s;
}

Status zipReadEntry(const std::string& archivePath, const std::string& entryName, std::string& out, size_t limit) {
    out.clear();
    if (Status s = loadZipLibrary(archivePath); !s) return s;
    std::string why;
    zip_t* archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, why);
    if (!archive) return Status::failure("cannot open " + archivePath + ": " + why);
    const zip_int64_t index = zl().zip_name_locate(archive, entryName.c_str(), ZIP_FL_ENC_RAW);
    zip_file_t* file = index < 0 ? nullptr : zl().zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        zl().zip_discard(archive);
        return Status::failure(archivePath + " holds no readable " + entryName);
    }
    char buffer[1 << 16];
    zip_int64_t n = 0;
    while (out.size() < limit && (n = zl().zip_fread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, std::min(static_cast<size_t>(n), limit - out.size()));
    const std::string readWhy = n < 0 ? archiveErrorText(file) : "";
    zl().zip_fclose(file);
    zl().zip_discard(archive);
    if (n < 0) return Status::failure("cannot unpack " + entryName + " from " + archivePath + ": " + readWhy);
    return Status::success();
}

Status zipExtractAll(const std::string& archivePath, const std::string& folder,
                     std::vector<std::string>* extractedNames, bool* damaged, const std::atomic<bool>* stop) {
    if (damaged) *damaged = false;
    if (Status s = loadZipLibrary(archivePath); !s) return s;
    std::string why;
    int code = 0;
    zip_t* archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, why, &code);
    if (!archive) {
        if (damaged) *damaged = !machineFault(code);
        return Status::failure("cannot open " + archivePath + ": " + why);
    }
    zip_int64_t count = zl().zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zl().zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string name = baseName(rawName ? rawName : "");
        if (name.empty() || name == "." || name == "..") continue;  // folder entries
        Status s =
            extractEntry(archive, static_cast<zip_uint64_t>(i), name + " from " + archivePath, folder + name, damaged, stop);
        if (!s) {
            zl().zip_discard(archive);
            return s;
        }
        if (extractedNames) extractedNames->push_back(name);
    }
    zl().zip_discard(archive);
    return Status::success();
}

}  // namespace mrv
