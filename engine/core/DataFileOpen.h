#pragma once
// Opening a data file (a catalogue, a setting, an index file, a pack, a
// cache copy, a lock file): a FIFO or a device put where one belongs must
// neither block the program for ever nor be read as if it were the file.
#include <string>

namespace mrv {

// open(2) with O_NONBLOCK and O_CLOEXEC added, then only a regular file is
// kept: anything else is closed and gives -1 with errno EINVAL (the open
// itself never waits on a FIFO without a writer). O_NONBLOCK is taken off
// again, as it means nothing for a regular file.
int openDataFile(const std::string& path, int flags, int mode = 0644);

// "not a regular file" for EINVAL from openDataFile, the system's reason in
// the user's words otherwise.
std::string dataFileErrorText(int error);

}  // namespace mrv
