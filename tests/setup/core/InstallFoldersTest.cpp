// Folder texts and folder chains: joins in this platform's form, chains made from the shortest
// prefix, and links on the way below the install folder.
#include "setup/core/InstallFolders.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) {
    return plat::Utf8ToWide(path.string());
}

TEST(InstallFoldersTest, TheGameFolderIsJoinedWithOneSeparator) {
    struct Case {
        std::wstring chosen;
        std::wstring install;
    };
    const Case cases[] = {
        {L"/", L"/Velmora"},
        {L"/srv/g/", L"/srv/g/Velmora"},
        {L"/srv/g", L"/srv/g/Velmora"},
        {L"/home/player/My Games", L"/home/player/My Games/Velmora"},
        {L"/srv//g\\", L"/srv/g\\/Velmora"},  // a `\` is part of a name here, never a separator
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstallFolderFor(c.chosen), c.install) << plat::WideToUtf8(c.chosen);
    }
    EXPECT_EQ(LauncherPathOf(L"/srv/g/Velmora"), L"/srv/g/Velmora/Launcher/Launcher.exe");
    EXPECT_EQ(JoinInstallPath(L"/srv/Velmora", L"Launcher\\locales\\en-US.pak"),
              L"/srv/Velmora/Launcher/locales/en-US.pak");
    EXPECT_EQ(DefaultInstallFolder(), Wide(fs::path(std::getenv("HOME")) / "Velmora"));
    const fs::path home = SandboxDir() / "a\\b";
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(DefaultInstallFolder(), Wide(home / "Velmora"));
}

TEST(InstallFoldersTest, FoldersAreMadeWithTheirParents) {
    const fs::path root = SandboxDir() / "a";
    EXPECT_FALSE(MakeFolderForPath(L"", false));
    EXPECT_FALSE(MakeFolderForPath(L"x", false));
    EXPECT_TRUE(MakeFolderForPath(Wide(root / "b" / "c" / "file.txt"), true));
    EXPECT_TRUE(fs::is_directory(root / "b" / "c"));
    EXPECT_FALSE(fs::exists(root / "b" / "c" / "file.txt"));
    EXPECT_TRUE(MakeFolderForPath(Wide(root / "d" / "e") + L"//", false));
    EXPECT_TRUE(fs::is_directory(root / "d" / "e"));
    EXPECT_TRUE(CreateDirectoryChain(Wide(root / "d")));  // exists already
    EXPECT_FALSE(CreateDirectoryChain(L""));
    // A file in the way: the chain cannot be made.
    WriteSandboxFile("a/plain", "x");
    EXPECT_FALSE(MakeFolderForPath(Wide(root / "plain" / "f" / "g.txt"), true));
}

TEST(InstallFoldersTest, ALinkedFolderOnTheWayIsFound) {
    const fs::path install = SandboxDir() / "Velmora";
    const fs::path elsewhere = SandboxDir() / "elsewhere";
    fs::create_directories(install / "Launcher" / "real");
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, install / "Launcher" / "locales");
    EXPECT_FALSE(LeadsThroughLink(Wide(install), L"Launcher\\Launcher.exe"));
    EXPECT_FALSE(LeadsThroughLink(Wide(install), L"Launcher\\real\\x.pak"));
    EXPECT_FALSE(LeadsThroughLink(Wide(install), L"Launcher\\new\\x.pak"));  // not made yet
    EXPECT_TRUE(LeadsThroughLink(Wide(install), L"Launcher\\locales\\en-US.pak"));

    const fs::path linkedInstall = SandboxDir() / "Linked";
    fs::create_directories(linkedInstall);
    fs::create_directory_symlink(elsewhere, linkedInstall / "Launcher");
    EXPECT_TRUE(LeadsThroughLink(Wide(linkedInstall), L"Launcher\\Launcher.exe"));
    // The install folder itself may be a link: the user chose it.
    fs::create_directory_symlink(install, SandboxDir() / "Alias");
    EXPECT_FALSE(LeadsThroughLink(Wide(SandboxDir() / "Alias"), L"Launcher\\Launcher.exe"));
}

// The folders the installer refuses are those the uninstaller would refuse to remove, and those
// whose path a command line or a Windows path would split.
TEST(InstallFoldersTest, FoldersTheInstallerMayNotUse) {
    const fs::path sandbox = SandboxDir();
    const fs::path home = sandbox / "home";
    fs::create_directories(sandbox / "real");
    fs::create_directory_symlink(sandbox / "real", sandbox / "linked");
    WriteSandboxFile("blocker", "a file");
    struct Case {
        std::wstring folder;
        const wchar_t* problem;  // the start of what the user reads; "" when the folder may be used
    };
    const Case cases[] = {
        {Wide(home / "Velmora"), L""},
        {Wide(sandbox / "new" / "deeper" / "Velmora"), L""},
        {Wide(home / "q\" \"z" / "Velmora"), L"The installation path may not contain"},
        {Wide(home / "a\\b" / "Velmora"), L"The installation path may not contain"},
        {L"/", L"The installation path may not be the top folder"},
        {L"/Velmora", L"The installation path may not be the top folder"},
        {Wide(home), L"The installation path may not be the top folder"},
        {Wide(sandbox), L"The installation path may not be the top folder"},
        {L"Velmora", L"The installation path must be a full path"},
        {Wide(home / ".." / "Velmora"), L"The installation path must be a full path"},
        {Wide(sandbox / "linked" / "Velmora"), L"The installation path may not lead through a link"},
        {Wide(sandbox / "HOME" / "Velmora"),
         L"A folder of the installation path exists in another letter case"},
        {Wide(sandbox / "blocker" / "Velmora"), L"The installation path names a file"},
    };
    for (const Case& c : cases) {
        const std::wstring problem = InstallFolderProblem(c.folder);
        EXPECT_EQ(problem.substr(0, std::wcslen(c.problem)), c.problem) << plat::WideToUtf8(c.folder);
        EXPECT_EQ(problem.empty(), *c.problem == L'\0') << plat::WideToUtf8(c.folder);
    }
}

}  // namespace
}  // namespace velmora::test
