// The steps after the last file when the install folder's path has been swapped for a link to
// another folder, one that holds a launcher of its own, once the files were in: a swap before the
// entry leaves nothing registered, linked or started; past that point the folder's own shortcut
// and the launcher still come from the folder the files went into.
#include "setup/core/FinishInstall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/base/LastError.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "setup/core/GameShortcuts.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/StartLauncher.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class FinishInstallTest : public testing::Test {
protected:
    FinishInstallTest() {
        for (const fs::path& folder : {install, other}) {
            const fs::path launcher = folder / "Launcher" / "Launcher.exe";
            WriteSandboxFile(fs::relative(launcher, SandboxDir()).string(), FakeLauncherBytes());
            fs::permissions(launcher, fs::perms::owner_all);
        }
        written = plat::FolderTree::Open(install.string());
    }

    // The install folder moved aside and a link to the other folder put in its place.
    void SwapForALink() {
        fs::rename(install, moved);
        fs::create_directory_symlink(other, install);
    }

    bool LauncherStartedIn(const fs::path& folder) {
        return fs::exists(folder / "Launcher" / kFakeLauncherRecord);
    }

    TelemetryService telemetry;
    const fs::path install = SandboxDir() / "home" / "Velmora";
    const fs::path moved = SandboxDir() / "home" / "Velmora-moved";
    const fs::path other = SandboxDir() / "other";
    const std::wstring folder = plat::Utf8ToWide(install.string());
    std::unique_ptr<plat::FolderTree> written;
    std::atomic<bool> ending{false};
};

TEST_F(FinishInstallTest, APathLeadingElsewhereGetsNoEntryNoShortcutAndStartsNothing) {
    ASSERT_NE(written, nullptr);
    SwapForALink();
    EXPECT_EQ(FinishInstall(*written, folder, ending), FinishResult::kFolderMoved);
    EXPECT_EQ(plat::GetLastError(), plat::kErrorCantResolveFilename);
    EXPECT_FALSE(HasUninstallEntry());
    const fs::path shortcuts[] = {plat::ShortcutFileOf(plat::WideToUtf8(DesktopShortcutPath())),
                                  plat::ShortcutFileOf(plat::WideToUtf8(StartMenuShortcutPath())),
                                  other / "Velmora.desktop", moved / "Velmora.desktop"};
    for (const fs::path& shortcut : shortcuts) {
        EXPECT_FALSE(fs::exists(shortcut)) << shortcut;
    }
    EXPECT_FALSE(WaitFor([&] { return LauncherStartedIn(other) || LauncherStartedIn(moved); },
                         std::chrono::seconds(2)));
    const auto events = telemetry.TakeEvents();
    EXPECT_EQ(events, (std::vector<std::pair<std::wstring, std::wstring>>{{L"LE_PC_InstallSuccess", L""}}));
}

TEST_F(FinishInstallTest, PastTheCheckTheFoldersShortcutAndTheLauncherComeFromTheFolderWritten) {
    ASSERT_NE(written, nullptr);
    SwapForALink();
    CreateShortcuts(*written, folder);
    StartLauncher(*written, LauncherPathOf(folder));
    plat::Shortcut shortcut;
    EXPECT_TRUE(plat::ReadShortcut((moved / "Velmora.desktop").string(), shortcut));
    EXPECT_EQ(shortcut.target, (install / "Launcher" / "Launcher.exe").string());
    EXPECT_FALSE(fs::exists(other / "Velmora.desktop"));
    // The launcher written, in its own folder, told the path the installation is recorded under.
    EXPECT_EQ(WaitForLauncherRecord(moved / "Launcher"),
              "\"" + (install / "Launcher" / "Launcher.exe").string() + "\"\n" +
                  (moved / "Launcher").string() + "\n");
    EXPECT_FALSE(LauncherStartedIn(other));
}

}  // namespace
}  // namespace velmora::test
