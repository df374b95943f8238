/*
 * Checks how a program is recognised as running from its path: first the comparable form of a path
 * alone, then one program, then a whole installation entry. The last two tests start real
 * processes in the sandbox through RunningCopy, so their results change as copies start and stop.
 */
#include <gtest/gtest.h>

#include "tests/support/Sandbox.h"
#include "tests/uninstall/InstallFixture.h"
#include "uninstall/RunningPrograms.h"

using namespace uninstall_test;

TEST(RunningPrograms, ComparablePathIgnoresCaseAndExtensionOnly) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Only the file name's last extension goes: Velmora.tar.gz keeps .tar, and the dot in the
    // folder my.games cuts nothing.
    const Case cases[] = {
        {"/opt/Velmora/Launcher/Launcher.exe", "/opt/velmora/launcher/launcher"},
        {"/opt/Velmora/Launcher/LAUNCHER", "/opt/velmora/launcher/launcher"},
        {"\\opt\\Velmora\\Launcher\\Launch.bin", "/opt/velmora/launcher/launch"},
        {"/opt/my.games/client/Velmora", "/opt/my.games/client/velmora"},
        {"/opt/my.games/client/Velmora.tar.gz", "/opt/my.games/client/velmora.tar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComparableProgramPath(c.path), c.expected) << c.path;
}

TEST(RunningPrograms, FindsTheRunningCopyWhateverCaseAndExtension) {
    const auto folder = velmora::test::SandboxDir() / "home" / "Velmora" / "Launcher";
    RunningCopy copy(folder / "Launch.bin");
    const std::wstring base = folder.wstring();
    EXPECT_TRUE(IsProcessRunning(base + L"\\Launch.bin"));
    EXPECT_TRUE(IsProcessRunning(base + L"\\LAUNCH.exe"));
    EXPECT_TRUE(IsProcessRunning(base + L"/launch"));
    // The whole name must match, not just its beginning: launch is not launcher.
    EXPECT_FALSE(IsProcessRunning(base + L"\\Launcher.exe"));
    EXPECT_FALSE(IsProcessRunning(folder.parent_path().wstring() + L"\\client\\Launch.bin"));
    // Reached through a link among its folders, as a home folder may be.
    const auto alias = velmora::test::SandboxDir() / "alias";
    // The alias stands for home, so the link must be resolved even though the rest of the path,
    // with launcher in lower case and Launch.exe, differs from the names on disk.
    std::filesystem::create_directory_symlink(folder.parent_path().parent_path(), alias);
    EXPECT_TRUE(IsProcessRunning((alias / "Velmora" / "launcher" / "Launch.exe").wstring()));
    copy.Stop();
    EXPECT_FALSE(IsProcessRunning(base + L"\\Launch.bin"));
}

TEST(RunningPrograms, InstallationRunningTable) {
    const FixtureInstall install = MakeFixtureInstall();
    UninstallEntry entry;
    entry.InstallLocation = install.folder.wstring();
    entry.LauncherPath = (install.folder / "Launcher").wstring();
    entry.LauncherRun = L"Launcher.exe";
    entry.GamePath = L"client";
    entry.GameRun = L"Velmora.exe";
    EXPECT_FALSE(IsInstallationRunning(entry));
    // Launch.bin counts although no field of the entry names it; Velmora.bin matches GameRun
    // through the dropped extension.
    const std::filesystem::path running[] = {
        install.folder / "Launcher" / "launcher.EXE",
        install.folder / "Launcher" / "Launch.bin",
        install.folder / "client" / "Velmora.bin",
    };
    for (const auto& program : running) {
        RunningCopy copy(program);
        EXPECT_TRUE(IsInstallationRunning(entry)) << program;
        copy.Stop();
        std::filesystem::remove(program);
    }
    // Same file name as LauncherRun, but in a folder the entry does not name.
    RunningCopy elsewhere(install.folder / "tools" / "Launcher.exe");
    EXPECT_FALSE(IsInstallationRunning(entry));
}
