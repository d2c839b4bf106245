#pragma once
// libzip, loaded when an archive is first written or unpacked rather than
// at every start: with the libraries it pulls in (OpenSSL's libcrypto,
// bzip2, zlib) it took over a millisecond of each `mrv` run, a tenth of a
// quick search. Reading an archive's directory needs none of it
// (ZipDirectory).
#include <string>

#include <zip.h>

#include "core/Status.h"

namespace mrv {

#define MRV_ZIP_FUNCTIONS(X)                                                                                       \
    X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code) X(zip_error_set)   \
    X(zip_error_code_zip) X(zip_error_strerror) X(zip_error_to_data) X(zip_fclose) X(zip_file_add) X(zip_file_get_error) X(zip_file_strerror)                  \
    X(zip_fopen_index) X(zip_fread) X(zip_get_error) X(zip_get_name) X(zip_get_num_entries) X(zip_name_locate) X(zip_open)          \
    X(zip_open_from_source) X(zip_source_function_create)                                                      \
    X(zip_register_cancel_callback_with_state) X(zip_set_file_compression) X(zip_source_file) X(zip_source_free) X(zip_source_function)                       \
    X(zip_source_make_command_bitmap) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)

// The functions this program calls, under their own names.
struct ZipLibrary {
#define MRV_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    MRV_ZIP_FUNCTIONS(MRV_ZIP_MEMBER)
#undef MRV_ZIP_MEMBER
};

// Loads the library on the first call (from any thread); once loaded it
// stays. On failure the status names the library, the archive that needed
// it and what to do; a failure of the moment (too many open files, too
// little memory) is not kept, and the next call tries again.
Status loadZipLibrary(const std::string& archivePath);

// The loaded library: only after loadZipLibrary succeeded.
const ZipLibrary& zipLibrary();

}  // namespace mrv
