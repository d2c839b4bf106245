// mrv under a tight memory limit (ulimit -v): whatever cannot be allocated,
// a thread's stack included, ends the command with a message and exit 3,
// never a crash or an abort, and an index run that fails keeps the previous
// index.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/Sanitized.h"
#include "support/TempDir.h"

namespace mrv::test {
namespace {

// `mrv --home HOME ARGS...` with at most `kilobytes` of address space.
ProcessResult mrvLimited(const std::string& home, int kilobytes, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
                                    MRV_EXECUTABLE, "--home", home};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess("/bin/sh", all);
}

TEST(OutOfMemory, EveryCommandEndsWithAMessageAndTheIndexStays) {
#ifdef MRV_SANITIZED
    GTEST_SKIP() << "a sanitizer build cannot start under a memory limit";
#endif
    TempDir dir;
    const std::string home = dir / "home/", tree = dir / "tree/";
    makeDirs(home);
    // 20 000 entries: enough for the search and listing to need more than
    // the program itself.
    for (int d = 0; d < 50; ++d)
        for (int f = 0; f < 400; ++f) writeFile(tree + "d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt", "");
    ASSERT_EQ(runMrv(MRV_EXECUTABLE, home, {"add", "--title", "Tree", "--include", tree + ";"}).exit, 0);
    ProcessResult r = runMrv(MRV_EXECUTABLE, home, {"index", "Tree"});
    ASSERT_EQ(r.exit, 0) << r.err;
    writeFile(tree + "d0/new.txt", "");
    ASSERT_EQ((r = runMrv(MRV_EXECUTABLE, home, {"index", "Tree"})).exit, 0) << r.err;  // an earlier index for diff
    const std::string listing = runMrv(MRV_EXECUTABLE, home, {"search"}).out;
    ASSERT_NE(listing.find("/d49/f399.txt\n"), std::string::npos);

    const std::vector<std::vector<std::string>> commands = {
        {"index", "Tree"}, {"search", "f1*"}, {"ls", "Tree", "-R"}, {"diff", "Tree"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        bool refused = false, done = false;
        // From too little to start at all up to enough, about a megabyte at a
        // time; where in each megabyte changes from run to run, so that
        // runs together try every limit where an allocation fails.
        std::mt19937 random(std::random_device{}());
        for (int step = 30000; step <= 200000 && !done; step += 1000) {
            const int limit = step + static_cast<int>(random() % 1000);
            SCOPED_TRACE(limit);
            r = mrvLimited(home, limit, command);
            if (r.exit == 127) continue;  // the loader could not map the program: nothing of ours ran
            done = r.exit == 0 || r.exit == 1;
            if (!done) {
                refused = true;
                EXPECT_EQ(r.exit, 3) << r.err;  // not 134 (an abort) or 139 (a crash)
                EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err;
                EXPECT_EQ(r.err.find("fix the rights"), std::string::npos) << r.err;
                EXPECT_EQ(r.err.find("install libzip"), std::string::npos) << r.err;
            }
            if (command[0] == "index") {
                EXPECT_EQ(runMrv(MRV_EXECUTABLE, home, {"search"}).out, listing);
            }
        }
        EXPECT_TRUE(refused);  // the limits reached a failure
        EXPECT_TRUE(done);     // and one high enough to work
    }
}

}  // namespace
}  // namespace mrv::test
