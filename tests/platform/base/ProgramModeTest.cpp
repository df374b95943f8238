/*
 * Checks that the permission bits of a placed file follow its content: programs become executable
 * and other files lose their execute bits. Files are written with plain streams, given chosen
 * bits, then put in place through CopyFile, MoveFile or SetProgramMode, and the resulting mode is
 * read back with stat. The last test also runs a copied script, so the bits are proven in use.
 * Links, folders and missing names are tried directly on SetProgramMode.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {
// Includes the set-user, set-group and sticky bits, so one of those appearing by mistake fails the
// comparison too.
constexpr mode_t kPermissions = 07777;

// Tests work in the current folder, the sandbox's work folder.
void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & kPermissions;
}

struct ContentCase {
    const char* name;
    std::string content;
    bool program;
};

// What counts is the very start of the file: 0x7F followed by ELF, or "#!". A cut-off mark, a mark
// one byte later or a lone '#' is data. The ELF literals are split because E is a hex digit and
// would join the \x7f escape, and their lengths are given explicitly.
const ContentCase kContents[] = {
    {"elf",
     std::string("\x7f"
                 "ELF\x02\x01\x01",
                 7) +
         std::string(64, '\0'),
     true},
    {"script", "#!/bin/sh\nexit 0\n", true},
    {"shebang-only", "#!", true},
    {"data", "[Version]\nGame=1\n", false},
    {"empty", "", false},
    {"half-elf",
     std::string("\x7f"
                 "EL",
                 3),
     false},
    {"hash", "# a comment\n", false},
    {"elf-later",
     std::string("x\x7f"
                 "ELF",
                 5),
     false},
};

// Every way a file is put in place: a copy, a rename, a copy over an existing file, and the
// explicit call of a writer that created the file in place.
enum class Placement { Copy, Move, CopyOver, SetMode };

// A failed ASSERT leaves only this function, not the test that called it; the mode check in the
// caller still runs.
void Place(Placement placement, const std::string& source, const std::string& target) {
    switch (placement) {
        case Placement::Copy:
            ASSERT_TRUE(CopyFile(source, target, true));
            break;
        case Placement::Move:
            ASSERT_TRUE(MoveFile(source, target, false));
            break;
        case Placement::CopyOver:
            WriteFile(target, "old content");
            fs::permissions(target, fs::perms(0755));
            ASSERT_TRUE(CopyFile(source, target, false));
            break;
        case Placement::SetMode:
            // The rename bypasses the platform layer, so the file keeps its wrong bits until
            // SetProgramMode is called. std::filesystem does not know backslashes as separators
            // here, hence the mapped target.
            fs::rename(source, ToNativePath(target));
            ASSERT_TRUE(SetProgramMode(target));
            break;
    }
}
}  // namespace

TEST(ProgramMode, ExecuteBitsFollowTheContentOfEveryPlacedFile) {
    const Placement placements[] = {Placement::Copy, Placement::Move, Placement::CopyOver,
                                    Placement::SetMode};
    // Numbers the files across both loops, so the 4 * 8 = 32 combinations never share a source or
    // a target.
    int n = 0;
    for (Placement placement : placements) {
        for (const ContentCase& c : kContents) {
            const std::string source = "src" + std::to_string(n);
            const std::string target = "placed\\" + std::to_string(n++) + "-" + c.name;
            fs::create_directories("placed");
            WriteFile(source, c.content);
            fs::permissions(source, fs::perms(c.program ? 0644 : 0755));  // the wrong bits to start
            Place(placement, source, target);
            const std::string native = ToNativePath(target);
            EXPECT_EQ(ModeOf(native), c.program ? 0755u : 0644u)
                << c.name << " placement " << static_cast<int>(placement);
        }
    }
}

TEST(ProgramMode, ReadOnlyStaysReadOnlyAndOnlyReadableBitsBecomeExecutable) {
    struct Case {
        mode_t before;
        mode_t program;
        mode_t data;
    };
    // A program gains an execute bit wherever it has a read bit: 0640 becomes 0750, with nothing
    // for others. Data loses its execute bits, so 0777 becomes 0666. Write bits stay as they were,
    // which keeps 0444 read-only as 0555.
    const Case cases[] = {{0444, 0555, 0444}, {0600, 0700, 0600}, {0640, 0750, 0640}, {0777, 0777, 0666}};
    for (const Case& c : cases) {
        WriteFile("program", "#!/bin/sh\n");
        WriteFile("data", "text");
        fs::permissions("program", fs::perms(c.before));
        fs::permissions("data", fs::perms(c.before));
        ASSERT_TRUE(CopyFile("program", "program.copy", false));
        ASSERT_TRUE(CopyFile("data", "data.copy", false));
        EXPECT_EQ(ModeOf("program.copy"), c.program) << std::oct << c.before;
        EXPECT_EQ(ModeOf("data.copy"), c.data) << std::oct << c.before;
        // The next round uses the same names again. A leftover 0444 file could not be opened for
        // writing by an ordinary user.
        for (const char* name : {"program", "data", "program.copy", "data.copy"}) {
            fs::permissions(name, fs::perms(0644));
            fs::remove(name);
        }
    }
}

TEST(ProgramMode, ACopiedScriptRunsAndLinksAndFoldersAreLeftAlone) {
    WriteFile("tool.src", "#!/bin/sh\nexit 7\n");
    fs::permissions("tool.src", fs::perms(0644));
    ASSERT_TRUE(CopyFile("tool.src", "Tool.exe", false));
    uint32_t exitCode = 0;
    std::string output;
    // Exit code 7 can only come from the script itself, so the copy was both executable and
    // started through its "#!" line.
    ASSERT_TRUE(RunHidden("Tool.exe", 20000, output, &exitCode));
    EXPECT_EQ(exitCode, 7u);

    WriteFile("target", "#!/bin/sh\n");
    // The target holds a script, so following the link would turn 0600 into 0700.
    fs::permissions("target", fs::perms(0600));
    fs::create_symlink("target", "link");
    EXPECT_TRUE(SetProgramMode("link"));
    EXPECT_EQ(ModeOf("target"), 0600u);  // a link's target is not changed through it
    fs::create_directory("folder");
    const mode_t folderMode = ModeOf("folder");
    // Leaving a folder alone counts as success; only the missing name below is a failure.
    EXPECT_TRUE(SetProgramMode("folder"));
    EXPECT_EQ(ModeOf("folder"), folderMode);
    EXPECT_FALSE(SetProgramMode("missing"));
}
