// The desktop program's lock on its program folder, as mrv sees it.
#include <gtest/gtest.h>

#include "catalogue/ProgramLock.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

TEST(ProgramLock, HeldWhileTheProgramRunsAndGoneAfter) {
    TempDir dir;
    AppPaths paths = AppPaths::forFolder(dir.path());
    EXPECT_FALSE(desktopProgramRunning(paths));  // no ini folder, no lock file
    paths.createFolders();
    EXPECT_FALSE(desktopProgramRunning(paths));
    {
        ProgramLock lock;
        ASSERT_TRUE(acquireDesktopLock(paths, lock).ok());
        EXPECT_TRUE(lock.held());
        EXPECT_TRUE(desktopProgramRunning(paths));
        ProgramLock second;
        Status s = acquireDesktopLock(paths, second);
        EXPECT_FALSE(s.ok());
        EXPECT_FALSE(second.held());
        ProgramLock moved = std::move(lock);
        EXPECT_TRUE(desktopProgramRunning(paths));
    }
    EXPECT_FALSE(desktopProgramRunning(paths));  // released with the holder
}

}  // namespace
}  // namespace mrv::test
