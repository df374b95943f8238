// Folder creation and removal, forced copies, sizes, listings, and the text helpers of lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "platform/base/Files.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ReadWholeFile;
using velmora::test::SandboxDir;
using velmora::test::WriteSandboxFile;

// These tests run file and process helpers against real files in a sandbox folder. A test writes
// its input with WriteSandboxFile under "work/" and then passes the rest of the path to the
// helper, so the current directory has to be the sandbox's work folder. Results are read back
// through std::filesystem and ReadWholeFile rather than through the helper under test. The
// permission helpers set up and check the read-only cases, and the tests with links place the link
// target outside the work folder to show that it stays untouched.
void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Looks at the owner bit alone, so a file that just its group may write counts as not writable.
bool IsWritable(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// The rows run in order and share the folder: the last row expects true because the first one has
// already made temp_d. With strip set, the part after the last separator is cut off, but a path
// without a separator, such as "z.bin", is made as a folder under its full name.
TEST(CreateFileDirTest, CreatesTheFolderChain) {
    struct Case {
        const char* path;
        bool strip;
        bool result;
        const char* folder;  // must exist afterwards (nullptr: nothing checked)
    } cases[] = {
        {"temp_d/", false, true, "temp_d"}, {"x", false, false, nullptr},
        {"x\\y\\z.bin", true, true, "x/y"}, {"z.bin", true, true, "z.bin"},
        {"a/b\\c\\", false, true, "a/b/c"}, {"temp_d", false, true, "temp_d"},  // exists already
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFileDir(c.path, c.strip), c.result) << c.path;
        if (c.folder != nullptr) {
            EXPECT_TRUE(fs::is_directory(c.folder)) << c.path;
        }
    }
    // Shows that stripping cut the last part: x/y was made, yet nothing stands at z.bin.
    EXPECT_FALSE(fs::exists("x/y/z.bin"));
    // One part of 300 characters is longer than the 255 that common file systems allow for a name,
    // and the result must be false.
    EXPECT_FALSE(CreateFileDir(std::string(300, 'n'), false));
}

// A plain file named blocker stands where a parent folder is needed, so sub cannot be made below
// it.
TEST(CreateFileDirTest, FailsWhenAFileStandsInTheWay) {
    WriteSandboxFile("work/blocker", "file");
    EXPECT_FALSE(CreateFileDir("blocker\\sub", false));
}

TEST(CopyFileForceTest, ReplacesAReadOnlyTargetAndKeepsTargetWhenSourceIsMissing) {
    WriteSandboxFile("work/src.bin", "new");
    const auto target = WriteSandboxFile("work/dst.bin", "old");
    MakeReadOnly(target);
    EXPECT_TRUE(CopyFileForce("src.bin", "dst.bin"));
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_TRUE(IsWritable(target));

    // The target still holds "new" from the first copy, so a failed copy must not have emptied or
    // removed it on the way.
    EXPECT_FALSE(CopyFileForce("missing.bin", "dst.bin"));
    EXPECT_EQ(ReadWholeFile(target), "new");
}

TEST(DeleteDirTest, RemovesATreeAndStopsAtAReadOnlyFile) {
    WriteSandboxFile("work/tree/a.txt", "a");
    WriteSandboxFile("work/tree/sub/b.txt", "b");
    EXPECT_TRUE(DeleteDir("tree"));
    EXPECT_FALSE(fs::exists("tree"));

    // The locked file lies two levels down, so the failure has to travel up through the recursion.
    // On POSIX systems removing a file depends on the rights of its folder, not its own, which
    // means DeleteDir itself has to refuse here.
    const auto locked = WriteSandboxFile("work/held/sub/locked.txt", "x");
    MakeReadOnly(locked);
    EXPECT_FALSE(DeleteDir("held"));
    EXPECT_TRUE(fs::exists(locked));

    // An empty path, a missing folder and a plain file each give false, so false does not tell the
    // caller which of them it was.
    EXPECT_FALSE(DeleteDir(""));
    EXPECT_FALSE(DeleteDir("missing"));
    WriteSandboxFile("work/plain.txt", "x");
    EXPECT_FALSE(DeleteDir("plain.txt"));
}

TEST(DeleteDirTest, RemovesLinksWithoutEnteringThem) {
    const auto outside = WriteSandboxFile("outside/keep.txt", "precious");
    WriteSandboxFile("work/tree/a.txt", "a");
    // The link inside the tree leads to a folder outside it. DeleteDir must remove the link
    // itself, since following it would delete keep.txt.
    fs::create_directory_symlink(SandboxDir() / "outside", "tree/link");
    EXPECT_TRUE(DeleteDir("tree"));
    EXPECT_FALSE(fs::exists("tree"));
    EXPECT_EQ(ReadWholeFile(outside), "precious");

    // A link passed as the top folder is refused, unlike a link found further down in a tree.
    fs::create_directory_symlink(SandboxDir() / "outside", "toplink");
    EXPECT_FALSE(DeleteDir("toplink"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST(GetFileLengthTest, GivesSizesBeyond4GiB) {
    WriteSandboxFile("work/empty.bin", "");
    WriteSandboxFile("work/five.bin", "12345");
    { std::ofstream big("big.bin", std::ios::binary); }
    // The size is 5368709123 bytes, which cut to 32 bits would read as 1073741827. The int64_t
    // cast is needed because 5 << 30 does not fit an int.
    fs::resize_file("big.bin", (int64_t{5} << 30) + 3);  // sparse
    // -1 stands for a file that cannot be measured, which keeps it apart from the valid length 0
    // of an empty file.
    EXPECT_EQ(GetFileLength("missing.bin"), -1);
    EXPECT_EQ(GetFileLength(""), -1);
    EXPECT_EQ(GetFileLength("empty.bin"), 0);
    EXPECT_EQ(GetFileLength("five.bin"), 5);
    EXPECT_EQ(GetFileLength("big.bin"), (int64_t{5} << 30) + 3);
}

TEST(ListingTest, ListsSubFoldersAndFilesWithoutEnteringLinks) {
    WriteSandboxFile("work/root/a.txt", "a");
    WriteSandboxFile("work/root/sub/b.txt", "b");
    WriteSandboxFile("work/root/sub/deep/c.txt", "c");
    WriteSandboxFile("outside/hidden.txt", "x");
    fs::create_directory_symlink(SandboxDir() / "outside", "root/link");

    // The set starts with an entry to show that the listing adds to what the caller holds. Just
    // the direct child sub joins it: deep lies lower, and link is not counted as a folder.
    std::set<std::string> folders{"earlier"};
    EXPECT_TRUE(ListSubFolders("root", folders));
    EXPECT_EQ(folders, (std::set<std::string>{"earlier", "sub"}));

    std::set<std::string> files;
    EXPECT_TRUE(ListFilesRecursive("root", "", files));
    // The folder link is listed as if it were a file and is not entered, so hidden.txt is absent.
    // Paths are relative to root and joined with backslashes.
    EXPECT_EQ(files, (std::set<std::string>{"a.txt", "link", "sub\\b.txt", "sub\\deep\\c.txt"}));

    EXPECT_FALSE(ListSubFolders("missing", folders));
    EXPECT_FALSE(ListFilesRecursive("missing", "", files));
    EXPECT_FALSE(ListFilesRecursive("", "", files));
}

TEST(TextHelpersTest, TrimTextRemovesEveryBlankAndLineEnd) {
    // The blank inside the text goes as well as those at the ends, so "1.0 .2" becomes "1.0.2".
    std::string version = " 1.0 .2\t\r\n";
    TrimText(version);
    EXPECT_EQ(version, "1.0.2");
}

TEST(TextHelpersTest, SplitByCommaDropsEmptyPartsWithoutTrimming) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b,", {"a", "b"}}, {",,", {}}, {"", {}}, {nullptr, {}}, {"x, y", {"x", " y"}}, {"one", {"one"}},
    };
    for (const Case& c : cases) {
        // The stale entry proves that the list is emptied first, even when the text is null or has
        // no parts.
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(SplitByComma(parts, c.text), static_cast<int>(c.parts.size()));
        EXPECT_EQ(parts, c.parts) << (c.text ? c.text : "(null)");
    }
}

// The test program looks itself up, as it is the one process sure to be running under a known
// name.
TEST(OpenProcessByNameTest, MatchesTheWholeNameExactly) {
    const std::string self = fs::path(plat::GetModulePath()).filename().string();
    auto handle = OpenProcessByName(self);
    ASSERT_NE(handle, nullptr);
    EXPECT_GT(handle->Pid(), 0);

    std::string upper = self;
    for (char& c : upper) {
        // The cast to unsigned char matters because toupper is undefined for negative char values.
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(OpenProcessByName(upper), nullptr);
    // Dropping the last two characters leaves a mere prefix of the name, which must not match.
    EXPECT_EQ(OpenProcessByName(self.substr(0, self.size() - 2)), nullptr);
}

}  // namespace
