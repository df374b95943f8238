/*
 * Runs the starter's step of copying its own program to a temporary folder and launching the copy,
 * and checks which command lines select the window process. The fixture points TMPDIR into the
 * sandbox and installs a clock that only records pauses, so retries cost no real time. The
 * recorded pauses and the count of requests for the program's path then show how far each attempt
 * got before it succeeded or gave up.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "tests/support/Sandbox.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/TemporaryCopy.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace uninstall_test;

namespace {

// Sleeps return at once; the pauses asked for are kept.
class RecordingClock : public Clock {
public:
    uint64_t NowMilliseconds() override { return now_; }
    // Time moves only here, so a wait measured with this clock equals the sum of its pauses: 21
    // pauses of 100 give 2100 ms.
    void SleepFor(uint32_t milliseconds) override {
        sleeps_.push_back(milliseconds);
        now_ += milliseconds;
    }
    const std::vector<uint32_t>& Sleeps() const { return sleeps_; }

private:
    uint64_t now_ = 0;
    std::vector<uint32_t> sleeps_;
};

// The starter's paths in native form, for the file-system calls of the tests.
fs::path CopyFolder() {
    return ToNativePath(TemporaryCopyFolder());
}
fs::path CopyPath() {
    return ToNativePath(TemporaryCopyPath());
}

class Starter : public ::testing::Test {
protected:
    void SetUp() override {
        // A temporary folder with blanks in its path.
        const fs::path tmp = velmora::test::SandboxDir() / "my temp files";
        fs::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        InstallClock(&clock_);
    }
    // The clock is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed.
    void TearDown() override { InstallClock(nullptr); }

    // A program that ends at once whatever its arguments, as the program file to copy.
    std::function<std::string()> OwnProgram() {
        return [this] {
            // Counts each request for the source path, which tells failures before copying (0)
            // from repeated copy attempts.
            ++ownPathReads_;
            return std::string("/bin/true");
        };
    }

    std::vector<uint32_t> Pauses(size_t count) { return std::vector<uint32_t>(count, 100); }

    RecordingClock clock_;
    int ownPathReads_ = 0;
};

TEST_F(Starter, ReplacesAStaleReadOnlyCopyInAFolderWithBlanks) {
    const fs::path folder = CopyFolder();
    EXPECT_NE(folder.string().find("my temp files"), std::string::npos);
    fs::create_directories(folder);
    // Sets exactly 0700 whatever the umask left, since a folder open to others is refused before
    // the stale copy matters.
    fs::permissions(folder, fs::perms::owner_all);
    std::ofstream(CopyPath()) << "stale";
    // Without write permission an ordinary user cannot overwrite the file in place; it has to be
    // removed first.
    fs::permissions(CopyPath(), fs::perms::owner_read);

    EXPECT_TRUE(RelaunchFromTemporaryCopy(OwnProgram()));
    EXPECT_EQ(velmora::test::ReadWholeFile(CopyPath()), velmora::test::ReadWholeFile("/bin/true"));
    EXPECT_EQ(fs::status(CopyPath()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(clock_.Sleeps().empty());
    EXPECT_EQ(ownPathReads_, 1);
}

TEST_F(Starter, StaleCopyThatIsALinkIsRemovedNotWrittenThrough) {
    const fs::path outside = velmora::test::SandboxDir() / "outside.txt";
    std::ofstream(outside) << "outside";
    fs::create_directories(CopyFolder());
    fs::permissions(CopyFolder(), fs::perms::owner_all);
    fs::create_symlink(outside, CopyPath());

    EXPECT_TRUE(RelaunchFromTemporaryCopy(OwnProgram()));
    EXPECT_FALSE(fs::is_symlink(CopyPath()));
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), "outside");
}

TEST_F(Starter, GivesUpAfter21AttemptsToRemoveARunningCopy) {
    fs::create_directories(CopyFolder());
    fs::permissions(CopyFolder(), fs::perms::owner_all);
    // Any pause taken while the copy starts would otherwise return at once and be added to the
    // list compared below.
    InstallClock(nullptr);  // the running copy starts on the real clock
    RunningCopy earlier(CopyPath());
    InstallClock(&clock_);

    EXPECT_FALSE(RelaunchFromTemporaryCopy(OwnProgram()));
    // A pause follows each failed attempt, the last one included, so 21 attempts leave 21 pauses.
    EXPECT_EQ(clock_.Sleeps(), Pauses(21));
    // Removal comes before copying, so the source path is not requested while the old copy stays.
    EXPECT_EQ(ownPathReads_, 0);
    EXPECT_EQ(velmora::test::ReadWholeFile(CopyPath()), velmora::test::ReadWholeFile("/bin/sleep"));
}

TEST_F(Starter, GivesUpAfter21CopyAttempts) {
    EXPECT_FALSE(RelaunchFromTemporaryCopy([this] {
        ++ownPathReads_;
        return (velmora::test::SandboxDir() / "missing program").string();
    }));
    EXPECT_EQ(clock_.Sleeps(), Pauses(21));
    // The path is requested afresh for each attempt, not once before the loop.
    EXPECT_EQ(ownPathReads_, 21);
    // Looking at the link status also catches a dangling link, which a plain exists would report
    // as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(CopyPath())));
}

TEST_F(Starter, RefusesAFolderThatIsNotPrivate) {
    const fs::path elsewhere = velmora::test::SandboxDir() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(CopyFolder().parent_path());
    fs::create_directory_symlink(elsewhere, CopyFolder());
    EXPECT_FALSE(RelaunchFromTemporaryCopy(OwnProgram()));
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // Removes the link itself, not the folder it points to, so a real folder can take its place.
    fs::remove(CopyFolder());
    fs::create_directories(CopyFolder());
    // Mode 0750: the owner is right, but read and search access for the group is enough for a
    // refusal.
    fs::permissions(CopyFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(RelaunchFromTemporaryCopy(OwnProgram()));
    EXPECT_FALSE(fs::exists(CopyPath()));
    // Covers both calls: an unsuitable folder is refused at once, without retries.
    EXPECT_TRUE(clock_.Sleeps().empty());
    EXPECT_EQ(ownPathReads_, 0);
}

TEST(StarterRole, RunbinAnywhereOnTheCommandLineMakesTheWindowProcess) {
    struct Case {
        const char* commandLine;
        bool windowProcess;
    };
    // The switch is found as a case-sensitive piece of text anywhere in the line, so x-runbin in a
    // folder name counts, while -RUNBIN and the split -run bin do not.
    const Case cases[] = {
        {"\"/home/u/Velmora/Launcher/Uninstall.exe\"", false},
        {"\"/tmp/velmora-0/{5C0A9D21-7B44-4E18-A3F6-0D92E1B7C435}/~un.bin\" -runbin", true},
        {"/opt/x-runbin/Uninstall.exe", true},
        {"Uninstall.exe -runbin other words", true},
        {"Uninstall.exe -RUNBIN", false},
        {"Uninstall.exe -run bin", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWindowProcessCommandLine(c.commandLine), c.windowProcess) << c.commandLine;
}

}  // namespace
