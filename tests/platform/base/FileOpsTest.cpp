/*
 * Checks that the file layer behaves as Windows does on top of a POSIX file system: which calls
 * are refused and with which error, how names match whatever their letter case, and what copies,
 * moves and sizes come out as. Refused calls sit in tables of Refusal rows that ExpectRefused runs
 * one by one, reading the last error straight after the call. Files are written under "work/" and
 * then named without it, so the tests need that folder as their current one. Rows of a table share
 * their files, so a call that wrongly succeeds can upset the rows after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::ReadWholeFile;
using velmora::test::WriteSandboxFile;
namespace fs = std::filesystem;

namespace {
// A call returns true when the operation went through, so the OpenFile rows compare with nullptr.
// It is a std::function because the over-long name row captures a local string.
struct Refusal {
    const char* name;
    std::function<bool()> call;
    uint32_t error;
};

// The last error is cleared first so that a code left by the previous row cannot pass for this
// one's. EXPECT rather than ASSERT lets the remaining rows run after a failure.
void ExpectRefused(const Refusal& r) {
    SetLastError(0);
    EXPECT_FALSE(r.call()) << r.name;
    EXPECT_EQ(GetLastError(), r.error) << r.name;
}
}  // namespace

// Root may write anything; the layer must still refuse as Windows does.
TEST(FileOps, ReadOnlyFilesAreNeitherDeletedNorOverwritten) {
    WriteSandboxFile("work/locked.ini", "keep");
    WriteSandboxFile("work/source.ini", "new");
    ASSERT_TRUE(SetFileAttributes("LOCKED.ini", kAttributeReadOnly));
    // Only read-only was set, yet archive is reported too: a plain file carries it here, and still
    // does after kAttributeNormal below.
    EXPECT_EQ(GetFileAttributes("locked.ini"), kAttributeReadOnly | kAttributeArchive);

    // The last argument has opposite senses: true makes CopyFile refuse an existing target, but
    // lets MoveFile replace it. Both "over" rows therefore ask for overwriting, and only the
    // read-only attribute stands in the way.
    const Refusal refusals[] = {
        {"delete", [] { return DeleteFile("locked.ini"); }, kErrorAccessDenied},
        {"copy over", [] { return CopyFile("source.ini", "locked.ini", false); }, kErrorAccessDenied},
        {"move over", [] { return MoveFile("source.ini", "locked.ini", true); }, kErrorAccessDenied},
        {"open for writing", [] { return OpenFile("locked.ini", "wb") != nullptr; }, kErrorAccessDenied},
        {"open for appending", [] { return OpenFile("locked.ini", "a") != nullptr; }, kErrorAccessDenied},
        {"open for update", [] { return OpenFile("locked.ini", "r+") != nullptr; }, kErrorAccessDenied},
    };
    for (const Refusal& r : refusals)
        ExpectRefused(r);
    // Opening with "wb" empties a file, so the old content proves the refusal came before the
    // open. The source must also have survived the refused move.
    EXPECT_EQ(ReadWholeFile("locked.ini"), "keep");
    EXPECT_EQ(ReadWholeFile("source.ini"), "new");

    FILE* reading = OpenFile("locked.ini", "rb");
    ASSERT_NE(reading, nullptr);
    fclose(reading);

    // Clearing the attribute (what the callers do before a delete) makes it writable again.
    ASSERT_TRUE(SetFileAttributes("locked.ini", kAttributeNormal));
    EXPECT_EQ(GetFileAttributes("locked.ini"), kAttributeArchive);
    EXPECT_TRUE(CopyFile("source.ini", "locked.ini", false));
    EXPECT_EQ(ReadWholeFile("locked.ini"), "new");
    EXPECT_TRUE(DeleteFile("locked.ini"));
}

TEST(FileOps, FailuresGiveTheWindowsErrors) {
    WriteSandboxFile("work/present", "x");
    WriteSandboxFile("work/present2", "x");
    fs::create_directories("folder/inner");
    // Linux file systems limit one name to 255 bytes, so 300 is too long by itself; the 5000
    // characters below exceed the 4096 limit of a whole path.
    const std::string longName(300, 'n');
    const Refusal refusals[] = {
        {"delete missing file", [] { return DeleteFile("absent"); }, kErrorFileNotFound},
        {"delete in missing folder", [] { return DeleteFile("nowhere\\absent"); }, kErrorPathNotFound},
        {"delete a folder", [] { return DeleteFile("folder"); }, kErrorAccessDenied},
        {"copy missing source", [] { return CopyFile("absent", "copy", false); }, kErrorFileNotFound},
        {"copy onto existing", [] { return CopyFile("present", "present", true); }, kErrorFileExists},
        {"copy into missing folder", [] { return CopyFile("present", "nowhere\\copy", false); },
         kErrorPathNotFound},
        {"move missing source", [] { return MoveFile("absent", "moved", false); }, kErrorFileNotFound},
        {"create existing folder", [] { return CreateDirectory("FOLDER"); }, kErrorAlreadyExists},
        {"create below missing", [] { return CreateDirectory("nowhere\\sub"); }, kErrorPathNotFound},
        {"remove non-empty folder", [] { return RemoveDirectory("folder"); }, kErrorDirNotEmpty},
        {"remove a file as folder", [] { return RemoveDirectory("present2"); }, kErrorDirectory},
        {"over-long name", [&] { return OpenFile(longName, "rb") != nullptr; }, kErrorFilenameExcedRange},
        {"over-long path", [&] { return DeleteFile(std::string(5000, 'p')); }, kErrorFilenameExcedRange},
        {"open missing", [] { return OpenFile("absent", "rb") != nullptr; }, kErrorFileNotFound},
        {"open a folder", [] { return OpenFile("folder", "rb") != nullptr; }, kErrorAccessDenied},
    };
    for (const Refusal& r : refusals)
        ExpectRefused(r);
    // These two report failure by a special value instead of false, so they don't fit the table.
    // Each expected error differs from the one set just before it, so a stale code would show.
    EXPECT_EQ(GetFileSize("absent"), -1);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(GetFileAttributes("nowhere\\absent"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_EQ(fs::directory_iterator("folder")->path().filename(), "inner");  // nothing was touched
}

TEST(FileOps, CopyMoveAndDeleteDoWhatWindowsDoes) {
    WriteSandboxFile("work/a.txt", "alpha");
    WriteSandboxFile("work/b.txt", "beta");
    // Copying should give 0640: 0750 without its execute bits (0111).
    chmod("a.txt", 0750);

    EXPECT_TRUE(CopyFile("A.TXT", "copy.txt", true));
    EXPECT_EQ(ReadWholeFile("copy.txt"), "alpha");
    // The read and write bits travel; execute bits follow the content, which is no program.
    EXPECT_EQ(fs::status("copy.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::last_write_time("copy.txt"), fs::last_write_time("a.txt"));

    // A refused move must leave b.txt in place, as the next one needs it. The code is
    // kErrorAlreadyExists here, while CopyFile gives kErrorFileExists.
    EXPECT_FALSE(MoveFile("b.txt", "copy.txt", false));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    EXPECT_TRUE(MoveFile("b.txt", "COPY.txt", true));  // the existing name is replaced, not a new one made
    EXPECT_EQ(ReadWholeFile("copy.txt"), "beta");
    EXPECT_FALSE(fs::exists("b.txt"));

    EXPECT_TRUE(CreateDirectory("new"));
    EXPECT_TRUE(MoveFile("copy.txt", "new\\moved.txt", false));
    // Both the folder and the file are found in the wrong case; 4 is the length of "beta".
    EXPECT_EQ(GetFileSize("NEW\\MOVED.TXT"), 4);
    EXPECT_TRUE(DeleteFile("new\\moved.txt"));
    EXPECT_TRUE(RemoveDirectory("new"));
    EXPECT_FALSE(PathExists("new"));

    // Sizes past 4 GiB are reported whole (a sparse file).
    {
        FILE* big = OpenFile("big.bin", "wb");
        ASSERT_NE(big, nullptr);
        fclose(big);
    }
    // Extends the file to 5368709123 bytes without writing them. A size cut to 32 bits would read
    // 1073741827. The 64-bit 5 keeps the shift itself from overflowing.
    ASSERT_EQ(truncate("big.bin", (int64_t{5} << 30) + 3), 0);
    EXPECT_EQ(GetFileSize("big.bin"), (int64_t{5} << 30) + 3);
}

// Linux lets the file of a running program be unlinked or renamed over, so the delete and move
// refusals have to come from the layer. The codes differ by operation: access denied for delete
// and move, sharing violation for copying over or opening to write.
TEST(FileOps, ARunningProgramFileCannotBeDeletedOrReplaced) {
    ASSERT_TRUE(CopyFile("/bin/sleep", "Launch.bin", false));
    WriteSandboxFile("work/Launcher.exe", "new launcher");
    std::unique_ptr<Process> running = CreateProcess("Launch.bin 30", "");
    ASSERT_NE(running, nullptr);

    EXPECT_TRUE(IsProgramFileRunning("launch.bin"));
    const Refusal refusals[] = {
        {"delete", [] { return DeleteFile("Launch.bin"); }, kErrorAccessDenied},
        {"copy over", [] { return CopyFile("Launcher.exe", "Launch.bin", false); }, kErrorSharingViolation},
        {"move over", [] { return MoveFile("Launcher.exe", "Launch.bin", true); }, kErrorAccessDenied},
        {"open for writing", [] { return OpenFile("Launch.bin", "wb") != nullptr; }, kErrorSharingViolation},
    };
    for (const Refusal& r : refusals)
        ExpectRefused(r);

    ASSERT_TRUE(running->Terminate(1));
    // The file counts as running until the process has really ended, so the checks below must come
    // after this wait.
    ASSERT_EQ(running->Wait(10000), kWaitObject0);
    EXPECT_FALSE(IsProgramFileRunning("Launch.bin"));
    EXPECT_TRUE(CopyFile("Launcher.exe", "Launch.bin", false));
    EXPECT_TRUE(DeleteFile("Launch.bin"));
}

TEST(Folders, TempFolderIsPrivateAndFreeSpaceUsesTheNearestFolder) {
    std::string temp = GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // TMPDIR must be set, since getenv otherwise gives a null pointer.
    EXPECT_EQ(temp.rfind(getenv("TMPDIR"), 0), 0u);
    struct stat st {};
    ASSERT_EQ(lstat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The same folder is given again while its mode stays 0700; the call after the chmod below
    // must notice the change rather than repeat a remembered answer.
    EXPECT_EQ(GetTempFolder(), temp);

    // A folder of that name that others may enter is not used.
    std::string shared = temp.substr(0, temp.size() - 1);
    chmod(shared.c_str(), 0777);
    std::string other = GetTempFolder();
    EXPECT_NE(other, temp);
    ASSERT_EQ(lstat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // None of these folders exist, so the nearest existing one is the current folder, which the
    // next check compares with "." to within 512 MiB.
    EXPECT_GT(GetFreeDiskSpace("not\\yet\\made\\file.bin"), 0);
    // Same file system; other processes may write between the two readings.
    EXPECT_NEAR(static_cast<double>(GetFreeDiskSpace("not\\yet")), static_cast<double>(GetFreeDiskSpace(".")),
                512.0 * 1024 * 1024);

    EXPECT_EQ(FileNameOf(GetModulePath()), "plat_base_test");
    std::string here = GetCurrentFolder();
    ASSERT_TRUE(CreateDirectory("Sub"));
    // Entered as "sub" but reported as "Sub": the current folder takes the spelling on disk.
    EXPECT_TRUE(SetCurrentFolder("sub"));
    EXPECT_EQ(GetCurrentFolder(), here + "/Sub");
    EXPECT_FALSE(SetCurrentFolder("missing"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}
