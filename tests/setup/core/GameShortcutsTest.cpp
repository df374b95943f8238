// The three shortcuts: where they go, what they start, and that whatever already has their name
// (a file, a link, a dangling link) stays untouched.
#include "setup/core/GameShortcuts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

fs::path EntryFile(const std::wstring& linkPath) {
    return plat::ShortcutFileOf(plat::WideToUtf8(linkPath));
}

class GameShortcutsTest : public testing::Test {
protected:
    const fs::path install = SandboxDir() / "My Games" / "Velmora";
    const std::wstring folder = plat::Utf8ToWide(install.string());

    // The three shortcuts of the installation, its own made through its folder opened.
    void CreateShortcutsOfInstall() {
        const std::unique_ptr<plat::FolderTree> written = plat::FolderTree::Open(install.string());
        ASSERT_NE(written, nullptr);
        CreateShortcuts(*written, folder);
    }
};

TEST_F(GameShortcutsTest, ThreeShortcutsStartTheLauncherInItsFolder) {
    fs::create_directories(install);
    CreateShortcutsOfInstall();
    const std::wstring links[] = {DesktopShortcutPath(), FolderShortcutPath(folder), StartMenuShortcutPath()};
    EXPECT_EQ(EntryFile(links[1]), install / "Velmora.desktop");
    for (const std::wstring& link : links) {
        SCOPED_TRACE(plat::WideToUtf8(link));
        plat::Shortcut shortcut;
        ASSERT_TRUE(plat::ReadShortcut(plat::WideToUtf8(link), shortcut));
        EXPECT_EQ(shortcut.target, (install / "Launcher" / "Launcher.exe").string());
        EXPECT_EQ(shortcut.workingFolder, (install / "Launcher").string());
        EXPECT_EQ(shortcut.arguments, "");
        EXPECT_EQ(shortcut.description, "Velmora");
        // Nothing of the private staging folder stays beside it.
        for (const auto& entry : fs::directory_iterator(EntryFile(link).parent_path())) {
            EXPECT_EQ(entry.path().filename().string().find(".velmora-shortcut"), std::string::npos);
        }
    }
    EXPECT_TRUE(EntryFile(DesktopShortcutPath()).string().starts_with(SandboxDir().string()));
    EXPECT_TRUE(EntryFile(StartMenuShortcutPath()).string().starts_with(SandboxDir().string()));
}

TEST_F(GameShortcutsTest, WhateverHasTheNameAlreadyStaysUntouched) {
    fs::create_directories(install);
    const fs::path desktop = EntryFile(DesktopShortcutPath());
    const fs::path menu = EntryFile(StartMenuShortcutPath());
    const fs::path outside = WriteSandboxFile("outside/victim.txt", "keep me");
    fs::create_directories(desktop.parent_path());
    fs::create_directories(menu.parent_path());
    fs::create_symlink(outside, desktop);                // a link to a file elsewhere
    fs::create_symlink(SandboxDir() / "nowhere", menu);  // a dangling link
    WriteSandboxFile(fs::relative(install / "Velmora.desktop", SandboxDir()).string(), "mine");
    CreateShortcutsOfInstall();
    EXPECT_TRUE(fs::is_symlink(desktop));
    EXPECT_EQ(ReadWholeFile(outside), "keep me");
    EXPECT_TRUE(fs::is_symlink(menu));
    EXPECT_FALSE(fs::exists(SandboxDir() / "nowhere"));
    EXPECT_EQ(ReadWholeFile(install / "Velmora.desktop"), "mine");
}

TEST_F(GameShortcutsTest, ANewShortcutNeverReplacesOneThatAppeared) {
    const fs::path link = SandboxDir() / "Velmora.desktop";
    WriteSandboxFile("Velmora.desktop", "appeared meanwhile");
    EXPECT_FALSE(CreateShortcut(L"/x/Launcher", L"/x/Launcher/Launcher.exe",
                                plat::Utf8ToWide((SandboxDir() / "Velmora.lnk").string()), L"Velmora"));
    EXPECT_EQ(ReadWholeFile(link), "appeared meanwhile");
    EXPECT_EQ(TreeOf(SandboxDir()).count(".velmora-shortcut-" + std::to_string(plat::CurrentProcessId())),
              0u);
}

// Desktop and menu folders that can be neither found nor made (a file stands where they would go):
// those two shortcuts are skipped, and nothing is put at the top of the file system instead.
TEST_F(GameShortcutsTest, AFolderThatCannotBeMadeSkipsItsShortcut) {
    fs::create_directories(install);
    const fs::path blocker = WriteSandboxFile("blocker", "a file");
    setenv("XDG_DESKTOP_DIR", (blocker / "Desktop").c_str(), 1);
    setenv("XDG_DATA_HOME", (blocker / "share").c_str(), 1);
    ASSERT_EQ(DesktopShortcutPath(), L"");
    ASSERT_EQ(StartMenuShortcutPath(), L"");
    CreateShortcutsOfInstall();
    EXPECT_TRUE(fs::exists(install / "Velmora.desktop"));
    EXPECT_EQ(ReadWholeFile(blocker), "a file");
}

}  // namespace
}  // namespace velmora::test
