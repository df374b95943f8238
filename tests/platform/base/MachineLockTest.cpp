/*
 * Puts links, a folder and a FIFO in the place of the machine lock file and checks that taking the
 * lock leaves one regular file there. For each case the loop makes the obstacle, takes the lock,
 * sees a second taker refused, releases it and lets the second succeed, then looks for damage to
 * the link targets. The cases share one folder, so each must leave the place free for the next.
 */
#include "platform/base/MachineLock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;
using velmora::test::ReadWholeFile;
using velmora::test::SandboxDir;

namespace {

// Whatever stands where the lock file belongs, a link or a folder, would let every taker hold a
// lock of its own: it is removed (a link as a link, its target untouched) and one lock file made,
// which the next taker finds held.
TEST(MachineLock, ALinkOrAFolderInTheLockFilesPlaceIsReplacedByALockFile) {
    const fs::path machine = getenv(velmora::test::kMachineStateVariable);
    const fs::path place = machine / "test.lock";
    // The targets lie outside the machine folder, so a removal that followed a link would show up
    // as a lost file here.
    const fs::path outside = SandboxDir() / "outside";
    velmora::test::WriteSandboxFile("outside/kept.txt", "kept");
    velmora::test::WriteSandboxFile("outside/folder/inner.txt", "inner");
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a file", [&] { fs::create_symlink(outside / "kept.txt", place); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(outside / "folder", place); }},
        {"a link to nothing", [&] { fs::create_symlink(outside / "missing", place); }},
        {"a link to itself", [&] { fs::create_symlink(place, place); }},
        {"a folder holding files and links",
         [&] {
             // Creates the folder at the lock file's place as well as the one in it, making a tree
             // that a plain single-folder removal could not delete.
             fs::create_directories(place / "deeper");
             velmora::test::WriteSandboxFile((place / "deeper" / "file").lexically_relative(SandboxDir()),
                                             "x");
             fs::create_directory_symlink(outside / "folder", place / "deeper" / "linked");
             fs::create_symlink(outside / "kept.txt", place / "linked-file");
         }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(place.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(machine);
        c.make();
        std::unique_ptr<MachineLock> lock;
        ASSERT_EQ(TakeMachineLock("test.lock", &lock), MachineLockResult::kTaken);
        // symlink_status looks at the entry itself; following it would let a leftover link to
        // kept.txt pass as a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place)));
        std::unique_ptr<MachineLock> second;
        EXPECT_EQ(TakeMachineLock("test.lock", &second), MachineLockResult::kHeldElsewhere);
        // Destroying the object is what releases the lock, so the second taker can now succeed.
        lock.reset();
        EXPECT_EQ(TakeMachineLock("test.lock", &second), MachineLockResult::kTaken);
        second.reset();
        EXPECT_EQ(ReadWholeFile(outside / "kept.txt"), "kept");
        EXPECT_EQ(ReadWholeFile(outside / "folder" / "inner.txt"), "inner");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine))
            names.push_back(entry.path().filename());
        // A single name shows that the obstacle was not just moved aside within the folder.
        EXPECT_EQ(names, std::vector<std::string>{"test.lock"});
        // Making the next link or FIFO fails if the name is still in use.
        fs::remove(place);
    }
}

}  // namespace
