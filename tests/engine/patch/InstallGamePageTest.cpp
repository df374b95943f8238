// A full install: the packages are unzipped as they stand into the game root "..\".
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/patch/KoPatchUser.h"
#include "engine/patch/PatchMessages.h"
#include "platform/base/Files.h"
#include "tests/engine/patch/PatchTestSupport.h"
#include "tests/fixtures/packages/ZipWriter.h"

using velmora::fixtures::ZipWriter;
using namespace velmora::test;
namespace fs = std::filesystem;

namespace {

// The launcher runs in "root/Launcher"; the game root is "root".
class InstallGamePage : public testing::Test {
protected:
    // Changes the working folder of the process, so the tests' relative paths start at the
    // launcher: "pages" holds the packages and "../client" lies in the game root.
    void SetUp() override {
        fs::create_directories("root/Launcher/pages");
        ASSERT_TRUE(plat::SetCurrentFolder("root/Launcher"));
    }
    // Lists the packages in install order: for base.zip and data.zip it writes PackageNum=2, then
    // Package0=base.zip,1,0,ABC and Package1=data.zip,1,0,ABC. The values after the name are the
    // same for each package and don't describe the real zip.
    static void WriteDescription(const std::vector<std::string>& packageNames) {
        std::string ini = "[Packages]\nPackageNum=" + std::to_string(packageNames.size()) + "\n";
        for (size_t i = 0; i < packageNames.size(); ++i) {
            ini += "Package" + std::to_string(i) + "=" + packageNames[i] + ",1,0,ABC\n";
        }
        WriteFile("pages/intallinfo_3.0.ini", ini);
    }
    // Builds a new user for each call, so nothing carries over between two installs in one test.
    // Tests that don't look at messages pass a null owner.
    static int Install(plat::HWND owner) {
        KoPatchUser user(owner);
        user.SetInstallInfo("pages\\intallinfo_3.0.ini", "pages");
        return user.InstallGamePage();
    }
};

TEST_F(InstallGamePage, UnzipsEveryPackageIntoTheGameRoot) {
    {
        // The writers go out of scope before the install, so both zips are complete on disk when
        // it opens them.
        ZipWriter first("pages/base.zip");
        first.Add("GameInfo.ini", "[Version]\nVersion=3.0\n");
        first.Add("client/Velmora.exe", "game program");
        ZipWriter second("pages/data.zip");
        second.AddFolder("client/data/");
        second.Add("client/data/level.pak", "level");
        second.Add("client/empty.cfg", "");
    }
    WriteDescription({"base.zip", "data.zip"});
    MessageRecorder recorder;
    ASSERT_EQ(Install(recorder.Window()), KP_USER_SUCCESS);

    EXPECT_EQ(ReadFile("../GameInfo.ini"), "[Version]\nVersion=3.0\n");
    EXPECT_EQ(ReadFile("../client/Velmora.exe"), "game program");
    EXPECT_EQ(ReadFile("../client/data/level.pak"), "level");
    // ReadFile returns an empty string for a missing file too, so the empty entry is checked by
    // its presence.
    EXPECT_TRUE(fs::is_regular_file("../client/empty.cfg"));
    // A successful install removes the package folder.
    EXPECT_FALSE(Exists("pages"));

    // The columns are message, wParam, lParam, text and steps. The recorder stores 0 for an lParam
    // that was a pointer, and -1 means no step count. Progress goes from 0 of 2 to 2 of 2, and
    // each package sends its name, its step and then the new progress.
    std::vector<RecordedMessage> expected = {
        {WM_PATCH_INSTALL_START, 0, 0, {}, -1},
        {WM_PATCH_INSTALL_TOTALS, 0, 0, {}, 2},
        {WM_PATCH_INSTALL_UNZIP, 0, 0, {}, -1},
        {WM_PATCH_INSTALL_PROGRESS, 0, 2, {}, -1},
        {WM_PATCH_INSTALL_PACKAGE, 0, 0, "base.zip", -1},
        {WM_PATCH_INSTALL_STEP, 0, 1, {}, -1},
        {WM_PATCH_INSTALL_PROGRESS, 1, 2, {}, -1},
        {WM_PATCH_INSTALL_PACKAGE, 0, 0, "data.zip", -1},
        {WM_PATCH_INSTALL_STEP, 0, 2, {}, -1},
        {WM_PATCH_INSTALL_PROGRESS, 2, 2, {}, -1},
        {WM_PATCH_INSTALL_DONE, 0, 0, {}, -1},
    };
    // Stops on a different count, so the loop can't index past the recorded messages.
    ASSERT_EQ(recorder.messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Describe(recorder.messages[i]), Describe(expected[i])) << i;
    }
}

// Each case sets up one broken package folder, then checks the returned code, the last message and
// that nothing reached the game root.
TEST_F(InstallGamePage, ReportsEachFailureAndLeavesThePackages) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
        plat::UINT lastMessage;
    };
    std::vector<Case> cases = {
        {"description missing", [] {}, KP_USER_FILE_ERROR, WM_PATCH_INSTALL_MISSING},
        {"package missing", [] { WriteDescription({"absent.zip"}); }, KP_USER_FILE_ERROR,
         WM_PATCH_INSTALL_MISSING},
        {"package name leaving its folder",
         [] {
             // A good package comes first in the list. As "../a.bin" must not appear, the bad name
             // has to be found before the first package is unpacked.
             ZipWriter("pages/ok.zip").Add("a.bin", "a");
             WriteDescription({"ok.zip", "..\\..\\outside.zip"});
         },
         KP_USER_FILE_ERROR, WM_PATCH_INSTALL_MISSING},
        {"package is not a zip",
         [] {
             WriteFile("pages/bad.zip", "not a zip");
             WriteDescription({"bad.zip"});
         },
         KP_USER_UNZIP_ERROR, WM_PATCH_INSTALL_FAILED},
        {"entry leaving the game root",
         [] {
             ZipWriter zip("pages/evil.zip");
             // A harmless entry precedes the bad one, and the check that "../client" is absent
             // shows that it isn't put in place either. From the game root, "../evil.bin" would
             // land at "../../evil.bin".
             zip.Add("client/a.bin", "a");
             zip.Add("../evil.bin", "evil");
             zip.Close();
             WriteDescription({"evil.zip"});
         },
         KP_USER_UNZIP_ERROR, WM_PATCH_INSTALL_FAILED},
    };
    for (const Case& c : cases) {
        // A failed install leaves the folder behind, so it is emptied here to keep one case's
        // packages out of the next.
        fs::remove_all("pages");
        fs::create_directories("pages");
        c.arrange();
        MessageRecorder recorder;
        EXPECT_EQ(Install(recorder.Window()), c.code) << c.name;
        ASSERT_FALSE(recorder.messages.empty()) << c.name;
        EXPECT_EQ(recorder.messages.back().message, c.lastMessage) << c.name;
        // The last message carries the same code in lParam that the call returns.
        EXPECT_EQ(recorder.messages.back().lParam, c.code) << c.name;
        EXPECT_TRUE(Exists("pages")) << c.name;
        EXPECT_FALSE(Exists("../client") || Exists("../../evil.bin") || Exists("../a.bin")) << c.name;
    }
}

// With PackageNum=0 the install still sends its start and done messages and removes the package
// folder.
TEST_F(InstallGamePage, ADescriptionWithoutPackagesSucceedsEmpty) {
    WriteDescription({});
    MessageRecorder recorder;
    ASSERT_EQ(Install(recorder.Window()), KP_USER_SUCCESS);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.front().message, WM_PATCH_INSTALL_START);
    EXPECT_EQ(recorder.messages.back().message, WM_PATCH_INSTALL_DONE);
    EXPECT_FALSE(Exists("pages"));
}

TEST_F(InstallGamePage, ALinkAtATargetIsReplacedWhileFolderLinksAreFollowed) {
    // cwd is root/Launcher: the sandbox is ../..
    WriteFile("../../outside.bin", "outside, not the game's");
    fs::create_directories("../client");
    // The link targets are made absolute because a relative one would be resolved from the link's
    // own folder, not from the working folder.
    fs::create_symlink(fs::absolute("../../outside.bin"), "../client/Velmora.exe");
    fs::create_directories("../../elsewhere/data");
    fs::create_directory_symlink(fs::absolute("../../elsewhere/data"), "../client/data");
    {
        ZipWriter zip("pages/base.zip");
        zip.Add("client/Velmora.exe", "game program");
        zip.Add("client/data/level.pak", "level");
    }
    WriteDescription({"base.zip"});
    ASSERT_EQ(Install(nullptr), KP_USER_SUCCESS);
    // Writing through the file link would have changed this outside file; the link itself must
    // give way to a regular file.
    EXPECT_EQ(ReadFile("../../outside.bin"), "outside, not the game's");
    EXPECT_FALSE(fs::is_symlink("../client/Velmora.exe"));
    EXPECT_EQ(ReadFile("../client/Velmora.exe"), "game program");
    EXPECT_TRUE(fs::is_symlink("../client/data"));
    EXPECT_EQ(ReadFile("../../elsewhere/data/level.pak"), "level");
}

// The list is GameInfo.ini. It sits in the first package, yet it must not appear while a later
// package can still fail, so a stopped install doesn't leave a version file behind.
TEST_F(InstallGamePage, TheListIsPutInPlaceOnlyAfterEveryOtherEntry) {
    {
        ZipWriter first("pages/base.zip");
        first.Add("GameInfo.ini", "[Version]\nVersion=3.0\n");
        first.Add("client/Velmora.exe", "game program");
    }
    WriteFile("pages/data.zip", "not a zip: the install stops here");
    WriteDescription({"base.zip", "data.zip"});
    EXPECT_EQ(Install(nullptr), KP_USER_UNZIP_ERROR);
    // The first package was unpacked before the second one failed, so only the list was held back.
    EXPECT_EQ(ReadFile("../client/Velmora.exe"), "game program");
    EXPECT_FALSE(Exists("../GameInfo.ini"));

    {
        // Replaces the broken package. base.zip is still there because a failed install keeps its
        // packages, so a second run can complete.
        ZipWriter second("pages/data.zip");
        second.Add("client/data/level.pak", "level");
    }
    ASSERT_EQ(Install(nullptr), KP_USER_SUCCESS);
    EXPECT_EQ(ReadFile("../GameInfo.ini"), "[Version]\nVersion=3.0\n");
    EXPECT_EQ(ReadFile("../client/data/level.pak"), "level");
}

}  // namespace
