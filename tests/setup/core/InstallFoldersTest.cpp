// Folder texts: joins in this platform's form, and the judgement of the folder the user chose.
#include "setup/core/InstallFolders.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Checks the folder texts in two steps: how they are joined, and whether the result may be
// installed into. The joins are compared as plain text and need no folder on disk, but the default
// folder follows HOME, which the first test changes. CheckInstallFolder depends on what exists, so
// the second test builds real folders, links and a blocking file before it asks. Wide turns paths
// into the wide text these functions take and return, for inputs and expected values alike.
std::wstring Wide(const fs::path& path) {
    return plat::Utf8ToWide(path.string());
}

TEST(InstallFoldersTest, TheGameFolderIsJoinedWithOneSeparator) {
    struct Case {
        std::wstring chosen;
        std::wstring install;
    };
    // Joining does not judge: `/` gives `/Velmora` here, which CheckInstallFolder refuses below.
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
    // Table paths come with `\` between their parts and are turned into this platform's form,
    // unlike the chosen folder above, whose `\` stays.
    EXPECT_EQ(JoinInstallPath(L"/srv/Velmora", L"Launcher\\locales\\en-US.pak"),
              L"/srv/Velmora/Launcher/locales/en-US.pak");
    EXPECT_EQ(DefaultInstallFolder(), Wide(fs::path(std::getenv("HOME")) / "Velmora"));
    const fs::path home = SandboxDir() / "a\\b";
    // HOME is read at each call, so the new value counts at once. The folder need not exist, and
    // its `\` stays part of one name.
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(DefaultInstallFolder(), Wide(home / "Velmora"));
}

// The folders the installer refuses are those the uninstaller would refuse to remove, and those
// whose path a command line or a Windows path would split.
TEST(InstallFoldersTest, FoldersTheInstallerMayNotUse) {
    const fs::path sandbox = SandboxDir();
    // Not created here, yet it must exist: the `HOME` case below is refused only because a folder
    // spelled `home` is already there.
    const fs::path home = sandbox / "home";
    fs::create_directories(sandbox / "real");
    fs::create_directory_symlink(sandbox / "real", sandbox / "linked");
    // The target is never made. Reached as `linked/Alias`, the link `linked` is followed but
    // `Alias` is the install folder itself, so it is refused as a link and not reported as a
    // broken one.
    fs::create_directory_symlink(sandbox / "elsewhere", sandbox / "real" / "Alias");
    // `to-top/usr` looks deep enough as text but resolves to `/usr`, directly below the top, and
    // is refused as `/Velmora` is.
    fs::create_directory_symlink("/", sandbox / "to-top");
    fs::create_directory_symlink(sandbox / "nothing", sandbox / "broken");
    WriteSandboxFile("blocker", "a file");
    struct Case {
        std::wstring folder;
        const wchar_t* problem;  // the start of what the user reads; "" when the folder may be used
        // Links on the way are resolved and the part not yet made is kept: `linked/new/Velmora`
        // becomes `real/new/Velmora`. Refused cases leave this empty, so the check must then
        // return no folder.
        fs::path installed = {};  // where the install goes then
    };
    const Case cases[] = {
        {Wide(home / "Velmora"), L"", home / "Velmora"},
        {Wide(sandbox / "new" / "deeper" / "Velmora"), L"", sandbox / "new" / "deeper" / "Velmora"},
        {Wide(sandbox / "linked" / "Velmora"), L"", sandbox / "real" / "Velmora"},
        {Wide(sandbox / "linked" / "new" / "Velmora"), L"", sandbox / "real" / "new" / "Velmora"},
        {Wide(home / "q\" \"z" / "Velmora"), L"The installation path may not contain"},
        {Wide(home / "a\\b" / "Velmora"), L"The installation path may not contain"},
        {L"/", L"The installation path may not be the top folder"},
        {L"/Velmora", L"The installation path may not be the top folder"},
        {Wide(home), L"The installation path may not be the top folder"},
        {Wide(sandbox), L"The installation path may not be the top folder"},
        {Wide(sandbox / "to-top" / "usr"), L"The installation path may not be the top folder"},
        {L"Velmora", L"The installation path must be a full path"},
        {Wide(home / ".." / "Velmora"), L"The installation path must be a full path"},
        {Wide(sandbox / "linked" / "Alias"), L"The installation folder may not be a link"},
        {Wide(sandbox / "broken" / "Velmora"), L"The installation path leads through a broken link"},
        {Wide(sandbox / "HOME" / "Velmora"),
         L"A folder of the installation path exists in another letter case"},
        {Wide(sandbox / "blocker" / "Velmora"), L"The installation path names a file"},
    };
    for (const Case& c : cases) {
        const InstallFolderCheck check = CheckInstallFolder(c.folder);
        EXPECT_EQ(check.problem.substr(0, std::wcslen(c.problem)), c.problem) << plat::WideToUtf8(c.folder);
        // An empty expected text matches the start of any problem, so the comparison above cannot
        // catch a good folder that is refused; this one does.
        EXPECT_EQ(check.problem.empty(), *c.problem == L'\0') << plat::WideToUtf8(c.folder);
        EXPECT_EQ(check.folder, Wide(c.installed)) << plat::WideToUtf8(c.folder);
        EXPECT_EQ(InstallFolderProblem(c.folder), check.problem);
    }
}

}  // namespace
}  // namespace velmora::test
