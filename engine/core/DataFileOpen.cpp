/*
 * Opens data files so that only regular files come back, and words the errors.
 */
#include "core/DataFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/AtomicFile.h"

namespace mrv {

int openDataFile(const std::string& path, int flags, int mode) {
    int fd;
    // The open is retried while a signal interrupts it.
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        // A failed fstat keeps its own errno; a file of another kind becomes EINVAL, which
        // dataFileErrorText words.
        const int error = stated ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    // A failing fcntl is ignored.
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

std::string dataFileErrorText(int error) {
    return error == EINVAL ? std::string("not a regular file") : systemErrorText(error);
}

}  // namespace mrv
