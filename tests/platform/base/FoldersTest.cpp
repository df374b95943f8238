/*
 * Checks how the path functions treat Windows drive letters, where the home folder is taken from,
 * and how free space is measured for a folder that does not exist yet. The tests work on the real
 * file system, and the first expects the current folder to be empty when it ends. The second
 * changes HOME for the whole process, so a guard object puts the old state back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;
using velmora::test::SandboxDir;

namespace {
// Restores an environment variable when the test ends.
class ScopedVariable {
public:
    explicit ScopedVariable(const char* name) : name_(name) {
        const char* value = getenv(name);
        had_ = value != nullptr;
        // The text is copied because a later setenv or unsetenv may invalidate the pointer getenv
        // returned.
        if (had_)
            value_ = value;
    }
    ~ScopedVariable() {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    // Tells an unset variable from one set to empty text: the first is unset again, the second set
    // to "".
    bool had_ = false;
    std::string value_;
};

bool WorkFolderIsEmpty() {
    return fs::is_empty(fs::current_path());
}
}  // namespace

TEST(Folders, DriveLetterPathsAreNotFoundAndNothingIsCreated) {
    const std::string paths[] = {"C:\\Velmora", "c:\\Velmora\\Launcher\\Launcher.exe", "D:", "C:/x",
                                 "z:name"};
    for (const std::string& path : paths) {
        EXPECT_TRUE(HasDriveLetter(path)) << path;
        // Cleared before the call so that an error left by an earlier one cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_FALSE(CreateDirectory(path)) << path;
        EXPECT_EQ(GetLastError(), kErrorPathNotFound) << path;
        SetLastError(0);
        EXPECT_EQ(OpenFile(path, "wb"), nullptr) << path;
        EXPECT_EQ(GetLastError(), kErrorPathNotFound) << path;
        SetLastError(0);
        EXPECT_EQ(GetFreeDiskSpace(path), -1) << path;
        EXPECT_EQ(GetLastError(), kErrorPathNotFound) << path;
        EXPECT_FALSE(PathExists(path)) << path;
        EXPECT_EQ(GetFileAttributes(path), kInvalidFileAttributes) << path;
        EXPECT_FALSE(ListDirectory(path).has_value()) << path;
        EXPECT_EQ(CreateProcess(path, ""), nullptr) << path;
    }
    // The source really exists, so a missing source cannot explain the failed copy.
    std::ofstream("source") << "x";
    EXPECT_FALSE(CopyFile("source", "C:\\Velmora\\source", false));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_FALSE(MoveFile("source", "C:\\source", false));
    fs::remove("source");
    EXPECT_TRUE(WorkFolderIsEmpty());

    for (const std::string path : {"Velmora", "\\Velmora", "1:x", ":x", "ab:c", ""})
        EXPECT_FALSE(HasDriveLetter(path)) << path;
}

TEST(Folders, TheHomeFolderIsTheBaseOfADriveLessDefaultFolder) {
    ScopedVariable home("HOME");
    setenv("HOME", (SandboxDir() / "home/").c_str(), 1);
    EXPECT_EQ(GetHomeFolder(), (SandboxDir() / "home").string());
    // Without a usable $HOME the password entry names it.
    for (const char* value : {"", "relative/home"}) {
        setenv("HOME", value, 1);
        const std::string fallback = GetHomeFolder();
        EXPECT_EQ(fallback.front(), '/') << value;
        EXPECT_TRUE(IsDirectory(fallback)) << fallback;
    }
}

TEST(Folders, FreeSpaceIsTakenFromTheNearestExistingFolder) {
    const int64_t here = GetFreeDiskSpace(SandboxDir().string());
    // Stops here on failure, since two results of -1 would pass the comparison below.
    ASSERT_GT(here, 0);
    const int64_t below = GetFreeDiskSpace((SandboxDir() / "not/made/yet/Velmora").string());
    // The same volume; other processes may write meanwhile, so allow some drift.
    EXPECT_NEAR(static_cast<double>(below), static_cast<double>(here), 64.0 * 1024 * 1024);
    EXPECT_FALSE(fs::exists(SandboxDir() / "not"));
}
