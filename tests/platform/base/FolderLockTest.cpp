// The folder lock: taken on the folder itself whatever the folder holds, refused while another
// open of the folder holds it, and handed to exactly the child it is given to, which keeps it
// after its parent has let go; a holder that marked itself ending is told apart from one at work,
// each holder by its own mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/FolderLock.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;
using velmora::test::ReadWholeFile;

namespace {

const std::string kHelper = HELPER_PROGRAM;

FolderLockResult Take(const std::string& folder, std::unique_ptr<FolderLock>* lock) {
    return TakeFolderLock(folder, lock);
}

FolderLockResult TryOnce(const std::string& folder) {
    std::unique_ptr<FolderLock> lock;
    return TakeFolderLock(folder, &lock);
}

// Waits for the helper's report (written whole, by rename).
std::string WaitForReport(const std::string& path) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadWholeFile(path);
}

TEST(FolderLock, TheFolderItselfIsLockedWhateverItHolds) {
    struct Row {
        const char* name;
        void (*make)();
    };
    const Row rows[] = {
        {"an empty folder", [] {}},
        {"a lock file that is a folder", [] { fs::create_directories("launcher/Launch.lock/inside"); }},
        {"a lock file that is a dangling link",
         [] { fs::create_symlink("nowhere", "launcher/Launch.lock"); }},
        {"a read-only folder",
         [] { fs::permissions("launcher", fs::perms::owner_read | fs::perms::owner_exec); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::create_directories("launcher");
        row.make();
        std::unique_ptr<FolderLock> first;
        ASSERT_EQ(Take("launcher", &first), FolderLockResult::kTaken);
        ASSERT_NE(first, nullptr);
        // Another open of the folder, in this process or any other, finds it held; so does a path
        // that reaches the same folder another way.
        EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldElsewhere);
        EXPECT_EQ(TryOnce("./LAUNCHER/"), FolderLockResult::kHeldElsewhere);
        fs::create_directory_symlink(fs::absolute("launcher"), "link");
        EXPECT_EQ(TryOnce("link"), FolderLockResult::kHeldElsewhere);
        // Its window closed, the holder only winds down: still held, but worth waiting for.
        first->MarkEnding();
        EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldByEnding);
        EXPECT_EQ(TryOnce("link"), FolderLockResult::kHeldByEnding);
        first.reset();
        EXPECT_EQ(TryOnce("link"), FolderLockResult::kTaken);
        fs::remove("link");
        fs::permissions("launcher", fs::perms::owner_all);
        fs::remove_all("launcher");
    }
}

TEST(FolderLock, AFolderThatCannotBeOpenedIsNeverTakenForFree) {
    std::ofstream("file") << "x";
    const struct {
        const char* folder;
        uint32_t error;
    } rows[] = {{"missing", kErrorFileNotFound}, {"file", kErrorDirectory}};
    for (const auto& row : rows) {
        std::unique_ptr<FolderLock> lock;
        SetLastError(0);
        EXPECT_EQ(Take(row.folder, &lock), FolderLockResult::kCannotOpen) << row.folder;
        EXPECT_EQ(lock, nullptr) << row.folder;
        EXPECT_NE(GetLastError(), 0u) << row.folder;
    }
}

// The test process plays the starter: it takes the lock and starts the helper, which takes the
// lock of the same folder as a window process does and holds it until told to let go.
class HandedLock : public testing::Test {
protected:
    void SetUp() override { fs::create_directories("launcher"); }
    // A helper that still holds the lock lets go before its folder is removed.
    void TearDown() override { EXPECT_TRUE(ReleaseHelpers()); }

    static bool ReleaseHelpers() {
        std::ofstream("release") << "go";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (TryOnce("launcher") != FolderLockResult::kTaken) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // The helper marks itself ending once the file "<report>-ends" exists.
    bool StartHelper(const std::string& report, const FolderLock* handOver) {
        const std::string line =
            QuoteArgument(kHelper) + " lock launcher " + report + " release " + report + "-ends";
        return StartDetachedProcess(line, "", handOver);
    }
};

TEST_F(HandedLock, TheChildKeepsTheLockItWasHandedAfterItsParentLetGo) {
    std::unique_ptr<FolderLock> starter;
    ASSERT_EQ(Take("launcher", &starter), FolderLockResult::kTaken);
    ASSERT_TRUE(StartHelper("window", starter.get()));
    EXPECT_EQ(WaitForReport("window"), "taken|fd3");
    starter.reset();  // the starter ends

    // Nobody else gets it while the window process lives, not even for a moment.
    EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldElsewhere);
    ASSERT_TRUE(StartHelper("second", nullptr));
    EXPECT_EQ(WaitForReport("second"), "held|-");

    EXPECT_TRUE(ReleaseHelpers());
}

TEST_F(HandedLock, EachHolderMarksItsOwnEndAndTheLockLooksEndingOnlyWhenAllHave) {
    std::unique_ptr<FolderLock> starter;
    ASSERT_EQ(Take("launcher", &starter), FolderLockResult::kTaken);
    // A window that restarts its launcher: it hands the lock on and then winds down.
    ASSERT_TRUE(StartHelper("window", starter.get()));
    EXPECT_EQ(WaitForReport("window"), "taken|fd3");
    starter->MarkEnding();
    EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldElsewhere) << "the new launcher is at work";
    ASSERT_TRUE(StartHelper("second", nullptr));
    EXPECT_EQ(WaitForReport("second"), "held|-");

    // The new launcher's window closes too, while the old one still ends: worth waiting for, from
    // this process and from any other.
    std::ofstream("window-ends") << "go";
    EXPECT_EQ(WaitForReport("window.ending"), "ending");
    EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldByEnding);
    ASSERT_TRUE(StartHelper("third", nullptr));
    EXPECT_EQ(WaitForReport("third"), "ending|-");
    starter.reset();
    EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldByEnding);
    EXPECT_TRUE(ReleaseHelpers());
}

TEST_F(HandedLock, AChildNotHandedTheLockNeitherGetsNorKeepsIt) {
    std::unique_ptr<FolderLock> window;
    ASSERT_EQ(Take("launcher", &window), FolderLockResult::kTaken);
    // The game, or any other program the window starts.
    ASSERT_TRUE(StartHelper("game", nullptr));
    EXPECT_EQ(WaitForReport("game"), "held|-");
    window.reset();
    EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kTaken) << "the game holds the launcher folder";
}

TEST_F(HandedLock, ALockOfAnotherFolderIsLetGo) {
    fs::create_directories("other");
    std::unique_ptr<FolderLock> starter;
    ASSERT_EQ(Take("other", &starter), FolderLockResult::kTaken);
    // The child locks "launcher": it takes that lock afresh and lets the handed one go.
    ASSERT_TRUE(StartHelper("window", starter.get()));
    EXPECT_EQ(WaitForReport("window"), "taken|fd3");
    starter.reset();
    EXPECT_EQ(TryOnce("other"), FolderLockResult::kTaken);
    EXPECT_EQ(TryOnce("launcher"), FolderLockResult::kHeldElsewhere);
}

}  // namespace
