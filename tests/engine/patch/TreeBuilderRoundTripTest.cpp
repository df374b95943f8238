// The update-server tree builder against the engine that reads it: an install of the first
// version, then every patch step, must give the newest version's files exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/VersionRepairInfo.h"
#include "engine/patch/KoPatchUser.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/support/Sandbox.h"
#include "tools/tree-builder/TreeBuilder.h"

using namespace velmora::test;
using velmora::tools::TreeSpec;
namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Maps each regular file's content to its path relative to the folder, with forward slashes, so
// the result compares directly with the version maps below. Folders leave no trace in it, so an
// extra empty folder goes unnoticed. skipTop is a plain prefix: "Launcher/" skips what lies in
// that folder, and the slash keeps a file such as "LauncherX" in the result.
Files ReadTree(const fs::path& folder, const std::string& skipTop = "") {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(entry.path(), folder).generic_string();
        // rfind from position 0 can only match at the start of the path. An empty prefix matches
        // there for every path, so without the empty() check the default argument would drop every
        // file.
        if (entry.is_regular_file() && (skipTop.empty() || relative.rfind(skipTop, 0) != 0)) {
            files[relative] = ReadFile(entry.path().string());
        }
    }
    return files;
}

// Adds files and removes none, so each version gets a folder of its own.
void WriteTree(const std::string& folder, const Files& files) {
    for (const auto& [path, content] : files) {
        WriteFile(folder + "/" + path, content);
    }
}

// Copies a server folder into the launcher's work area, as the procedures' downloads would.
void Fetch(const fs::path& from, const fs::path& to) {
    // fs::copy makes only the last folder of its target, and temp_patch does not exist at the
    // first step.
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Builds the tree of three versions and applies it: install, then every step.
void BuildAndApply(bool lzmaEndMark) {
    // At 900000 bytes the file exceeds three of the 262144-byte blocks set below (786432 bytes),
    // and being random it does not shrink.
    const std::string shared = RandomBytes(900000, 1);
    std::string sharedEdited = shared;
    // Swaps 100 bytes for 100 others, so the length stays the same and nearly all of the old file
    // can be reused by a diff.
    sharedEdited.replace(400000, 100, RandomBytes(100, 2));
    const Files v1 = {{"client/Velmora.exe", "program 1"},
                      {"client/data/shared.pak", shared},
                      {"client/old.cfg", "removed in 2"},
                      {"readme.txt", "same in every version"}};
    // One change of each kind: a deletion, a small edit in a large file, a rewritten small file,
    // an addition and an empty file. readme.txt stays the same.
    Files v2 = v1;
    v2.erase("client/old.cfg");
    v2["client/data/shared.pak"] = sharedEdited;
    v2["client/Velmora.exe"] = "program 2";
    v2["client/new/added.bin"] = RandomBytes(70000, 3);
    v2["client/empty.dat"] = "";
    // The second step deletes added.bin, which only the first step brings in, so it depends on
    // what the first one left behind.
    Files v3 = v2;
    v3["client/Velmora.exe"] = "program 3";
    v3.erase("client/new/added.bin");
    WriteTree("in/1.0", v1);
    WriteTree("in/1.1", v2);
    WriteTree("in/1.2", v3);
    WriteTree("in/launcher", {{"Launcher.exe", "launcher"}, {"launcher.ini", "[update]\n"}});

    TreeSpec spec;
    // The server folder is still read after the current folder has moved to root/Launcher, so its
    // path must not depend on the current folder. The relative "in" paths are used only before
    // that move.
    spec.outputRoot = (SandboxDir() / "server").string();
    spec.launcherVersion = "7";
    spec.launcherFolder = "in/launcher";
    spec.gameVersions = {{"1.0", "in/1.0"}, {"1.1", "in/1.1"}, {"1.2", "in/1.2"}};
    spec.installVersion = "1.0";
    spec.options.lzmaBlockSize = 256 * 1024;
    spec.options.filesPerPackage = 2;
    spec.options.lzmaEndMark = lzmaEndMark;
    velmora::tools::TreeResult result;
    std::string error;
    // ASSERT macros return from the function they stand in, which is why this helper returns void.
    ASSERT_TRUE(velmora::tools::BuildUpdateTree(spec, &result, &error)) << error;

    const fs::path server = spec.outputRoot;
    EXPECT_EQ(ReadFile((server / "LauncherVersion/version").string()), "7");
    // The two version files differ on purpose: an install starts at 1.0 and the two steps lead
    // from there to 1.2.
    EXPECT_EQ(ReadFile((server / "GameVersion/version").string()), "1.2");
    EXPECT_EQ(ReadFile((server / "InstallVersion/version").string()), "1.0");
    EXPECT_EQ(ReadFile((server / "LauncherVersion/Launcher_7/Launcher.exe").string()), "launcher");
    EXPECT_TRUE(fs::exists(server / "AutoPatch/AutoPatch.ini"));
    ASSERT_EQ(result.steps.size(), 2u);
    // Velmora.exe changed in this step too, but it must not be listed as a diff. Paths in the
    // result use backslashes, unlike the keys of the maps.
    EXPECT_EQ(result.steps[0].updatedByDiff, std::vector<std::string>{"client\\data\\shared.pak"});
    EXPECT_EQ(result.steps[0].deleted, std::vector<std::string>{"client\\old.cfg"});

    KoVersionRepairInfo list;
    ASSERT_TRUE(list.InputVerRepairInfoFile((server / "GameVersion/Game_1.1/GameInfo.ini").string()));
    EXPECT_EQ(list.m_strVersion, "1.1");
    // Five records: the four files of 1.0 without old.cfg, plus added.bin and empty.dat. The empty
    // file counts like the others.
    ASSERT_EQ(list.m_vecRecords.size(), v2.size());
    // The records are in byte order, where the capital V comes before the lower-case names in
    // client.
    EXPECT_EQ(list.m_vecRecords[0].path, "client\\Velmora.exe");
    EXPECT_EQ(list.m_vecRecords[0].md5, Md5Hex("program 2"));

    // The launcher runs in root/Launcher; the game root is root.
    fs::create_directories("root/Launcher");
    // Moves the whole process, so from here ".." is the game root, and "pages" and "temp_patch"
    // lie in the launcher's folder.
    ASSERT_TRUE(plat::SetCurrentFolder("root/Launcher"));
    Fetch(server / "InstallVersion/InstallPage_1.0", "pages");
    {
        KoPatchUser install(nullptr);
        install.SetInstallInfo("pages\\intallinfo_1.0.ini", "pages");
        ASSERT_EQ(install.InstallGamePage(), KP_USER_SUCCESS);
    }
    Files installed = ReadTree("..", "Launcher/");
    // GameInfo.ini belongs to no version's map. A result of 1 shows that the install wrote it, and
    // erasing it leaves just the version's own files to compare.
    ASSERT_EQ(installed.erase("GameInfo.ini"), 1u);
    // Compared inside EXPECT_TRUE so that a failure does not print 900000 random bytes.
    EXPECT_TRUE(installed == v1);

    // The order matters: a step is accepted only when the installed version is the one it starts
    // from, so 1.1 to 1.2 needs the first step's result.
    for (const auto& [from, to] : {std::pair{"1.0", "1.1"}, std::pair{"1.1", "1.2"}}) {
        std::string step = std::string("AutoPatch_") + from + "_" + to;
        Fetch(server / "AutoPatch" / step, fs::path("temp_patch") / step);
        KoPatchUser patch(nullptr);
        patch.SetPatchInfo(std::string("patchinfo_") + from + "_" + to + ".ini", "temp_patch\\" + step);
        // Has to be set before UpdatePatchFile; seen from root/Launcher it is the game root.
        patch.m_strGameDir = "..\\";
        ASSERT_EQ(patch.UpdatePatchFile(), KP_USER_SUCCESS) << step;
    }
    Files patched = ReadTree("..", "Launcher/");
    ASSERT_EQ(patched.erase("GameInfo.ini"), 1u);
    // Equality also proves the deletions, since a leftover old.cfg or added.bin would be an extra
    // key.
    EXPECT_TRUE(patched == v3);
    KoVersionRepairInfo game;
    ASSERT_TRUE(game.InputVerRepairInfoFile("..\\GameInfo.ini"));
    EXPECT_EQ(game.m_strVersion, "1.2");
}

TEST(TreeBuilder, InstallThenEveryStepGivesTheNewestVersion) {
    BuildAndApply(false);
}

// The same versions with lzmaEndMark set must give the same trees, since only the form of the
// blocks differs.
TEST(TreeBuilder, BlocksEndingWithTheEndMarkerApplyAlike) {
    BuildAndApply(true);
}

TEST(TreeBuilder, RefusesUnusableInputs) {
    // This folder is valid, so each row fails only for the reason in its name.
    WriteTree("in/1.0", {{"a.bin", "a"}});
    struct Case {
        const char* name;
        std::vector<velmora::tools::VersionFolder> versions;
        std::string install;
    } cases[] = {
        {"missing folder", {{"1.0", "in/1.0"}, {"1.1", "in/absent"}}, ""},
        {"version leaving its folder", {{"..", "in/1.0"}}, ""},
        {"version with a separator", {{"a/b", "in/1.0"}}, ""},
        {"empty version", {{"", "in/1.0"}}, ""},
        {"install version unknown", {{"1.0", "in/1.0"}}, "9.9"},
    };
    for (const Case& c : cases) {
        TreeSpec spec;
        spec.outputRoot = "server";
        spec.gameVersions = c.versions;
        spec.installVersion = c.install;
        std::string error;
        EXPECT_FALSE(velmora::tools::BuildUpdateTree(spec, nullptr, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace

namespace {

// Runs the real executable, so parsing of arguments and exit codes are covered as well as the
// build.
TEST(TreeBuilderProgram, BuildsFromItsCommandLineAndRefusesBadUsage) {
    const char* binaryDir = std::getenv("VELMORA_TEST_BINARY_DIR");
    // Must come before the string is built, since a std::string cannot be made from a null
    // pointer.
    ASSERT_NE(binaryDir, nullptr);
    const std::string program = std::string(binaryDir) + "/tools/tree-builder/tree-builder";
    WriteTree("in/1", {{"client/a.txt", "one"}});
    WriteTree("in/2", {{"client/a.txt", "two"}});
    struct Case {
        std::vector<std::string> arguments;
        uint32_t exitCode;
    } cases[] = {
        {{"--out", "server", "--game", "1=in/1", "--game", "2=in/2", "--plain-patchinfo", "--no-diffs",
          "--lzma-end-mark"},
         0},
        {{"--out", "server"}, 1},
        {{"--out", "server", "--game", "in/1"}, 1},
        {{"--out", "server", "--game", "1=in/absent"}, 1},
        {{"--out", "server", "--game", "1=in/1", "--lzma-level", "12"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        // Neither expected code is 99, so a value that was never filled in cannot pass.
        uint32_t exitCode = 99;
        ASSERT_TRUE(plat::RunHidden(plat::JoinCommandLine(argv), 60000, output, &exitCode));
        EXPECT_EQ(exitCode, c.exitCode) << plat::JoinCommandLine(argv) << "\n" << output;
    }
    // Only the first row builds a tree. These files are read after the refused runs on the same
    // output folder, so those runs must have left them as they were.
    EXPECT_EQ(ReadFile("server/GameVersion/version"), "2");
    // Searching for text works because the first row asked for a plain description.
    EXPECT_NE(ReadFile("server/AutoPatch/AutoPatch_1_2/patchinfo_1_2.ini").find("VersionOld=1"),
              std::string::npos);
}

}  // namespace
