// The steps after the last file when the install folder or its launcher folder has been moved,
// replaced by another real folder or a link to one (each holding a launcher of its own), or had a
// volume mounted on it, once the files were in: nothing is registered, linked or started, and the
// user reads what happened; past that point the folder's own shortcut and the launcher still come
// from the folders judged, whatever is put in their place; a launcher that does not start is told.
#include "setup/core/FinishInstall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/base/LastError.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "setup/core/GameShortcuts.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/StartLauncher.h"
#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/MountNamespace.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kLinked = L"Could not install: a folder on its way is a link.";
constexpr const wchar_t* kMoved = L"Could not install: the folder was moved or replaced while setup ran.";
constexpr const wchar_t* kMounted =
    L"Could not install: another volume was mounted on the folder while setup ran.";

void WriteLauncher(const fs::path& folder) {
    const fs::path launcher = folder / "Launcher" / "Launcher.exe";
    WriteSandboxFile(fs::relative(launcher, SandboxDir()).string(), FakeLauncherBytes());
    fs::permissions(launcher, fs::perms::owner_all);
}

class FinishInstallTest : public testing::Test {
protected:
    FinishInstallTest() {
        for (const fs::path& folder : {install, other})
            WriteLauncher(folder);
        written = plat::FolderTree::Open(install.string());
        const auto launcher = plat::FolderTree::Open((install / "Launcher").string());
        if (launcher)
            launcherWritten = launcher->RootIdentity();
    }

    FinishResult Finish() { return FinishInstall(*written, folder, launcherWritten, ending, failure); }

    // Nothing names the installation and no launcher started anywhere.
    void ExpectNothingMade() {
        EXPECT_FALSE(HasUninstallEntry());
        const fs::path shortcuts[] = {plat::ShortcutFileOf(plat::WideToUtf8(DesktopShortcutPath())),
                                      plat::ShortcutFileOf(plat::WideToUtf8(StartMenuShortcutPath())),
                                      install / "Velmora.desktop", other / "Velmora.desktop",
                                      moved / "Velmora.desktop"};
        for (const fs::path& shortcut : shortcuts)
            EXPECT_FALSE(fs::exists(shortcut)) << shortcut;
        const fs::path launcherFolders[] = {install / "Launcher", other / "Launcher", moved / "Launcher",
                                            install / "Launcher-moved"};
        EXPECT_FALSE(WaitFor(
            [&] {
                for (const fs::path& launcher : launcherFolders)
                    if (fs::exists(launcher / kFakeLauncherRecord))
                        return true;
                return false;
            },
            std::chrono::milliseconds(500)));
    }

    TelemetryService telemetry;
    const fs::path install = SandboxDir() / "home" / "Velmora";
    const fs::path moved = SandboxDir() / "home" / "Velmora-moved";
    const fs::path other = SandboxDir() / "other";
    const std::wstring folder = plat::Utf8ToWide(install.string());
    std::unique_ptr<plat::FolderTree> written;
    plat::FileIdentity launcherWritten;
    std::atomic<bool> ending{false};
    InstallFailure failure;
};

// The install folder or its launcher folder, each moved aside after the last file, and what is put
// in its place: a link to another folder, another real folder with a launcher in it, or nothing.
TEST_F(FinishInstallTest, AFolderMovedOrReplacedAfterTheLastFileGetsNoEntryNoShortcutAndStartsNothing) {
    ASSERT_NE(written, nullptr);
    struct Case {
        const char* name;
        std::function<void(const fs::path& at, const fs::path& otherOne)> putInPlace;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a link", [](const fs::path& at, const fs::path& o) { fs::create_directory_symlink(o, at); },
         kLinked},
        {"another real folder",
         [](const fs::path& at, const fs::path& o) { fs::copy(o, at, fs::copy_options::recursive); }, kMoved},
        {"nothing (renamed)", [](const fs::path&, const fs::path&) {}, kMoved},
    };
    const fs::path swapped[] = {install, install / "Launcher"};
    for (const fs::path& at : swapped) {
        for (const Case& c : cases) {
            SCOPED_TRACE(at.string() + ": " + c.name);
            const fs::path aside = at == install ? moved : install / "Launcher-moved";
            fs::rename(at, aside);
            c.putInPlace(at, at == install ? other : other / "Launcher");
            EXPECT_EQ(Finish(), FinishResult::kFolderChanged);
            EXPECT_EQ(failure.reason, c.reason);
            EXPECT_EQ(failure.file, plat::Utf8ToWide(at.string()));
            ExpectNothingMade();
            fs::remove_all(at);
            fs::rename(aside, at);
        }
    }
    const auto events = telemetry.TakeEvents();
    EXPECT_EQ(events.size(), 6u);
}

// A volume mounted on the install folder or on its launcher folder after the last file, in a
// mount namespace of the test's own: a file system of its own, or the other installation bound
// there (its launcher would start).
TEST_F(FinishInstallTest, AVolumeMountedAfterTheLastFileIsNamedAndGetsNothing) {
    ASSERT_NE(written, nullptr);
    for (const fs::path& at : {install, install / "Launcher"}) {
        const fs::path bound = at == install ? other : other / "Launcher";
        for (const VolumeToMount& volume : VolumesToMount(bound.string())) {
            SCOPED_TRACE(at.string() + ": " + volume.what);
            std::string why;
            const bool ran = RunInOwnMountNamespace(
                [&] {
                    ASSERT_EQ(volume.mountAt(at.string()), 0);
                    EXPECT_EQ(Finish(), FinishResult::kFolderChanged);
                    EXPECT_EQ(failure.reason, kMounted);
                    EXPECT_EQ(failure.file, plat::Utf8ToWide(at.string()));
                    ExpectNothingMade();
                },
                why);
            if (!ran)
                GTEST_SKIP() << why;
        }
    }
    telemetry.TakeEvents();
}

TEST_F(FinishInstallTest, PastTheCheckTheFoldersShortcutAndTheLauncherComeFromTheFoldersJudged) {
    ASSERT_NE(written, nullptr);
    FolderRefusal change{};
    const std::unique_ptr<plat::FolderTree> launcher =
        OpenWrittenFolder(LauncherFolderOf(folder), launcherWritten, &change);
    ASSERT_NE(launcher, nullptr);
    // After the check, the install folder goes through a link to another, and its launcher folder,
    // moved aside, is replaced by another real one with a launcher of its own.
    fs::rename(install / "Launcher", install / "Launcher-moved");
    fs::copy(other / "Launcher", install / "Launcher", fs::copy_options::recursive);
    fs::rename(install, moved);
    fs::create_directory_symlink(other, install);
    CreateShortcuts(*written, folder);
    EXPECT_TRUE(StartLauncher(*launcher, LauncherPathOf(folder)));
    plat::Shortcut shortcut;
    EXPECT_TRUE(plat::ReadShortcut((moved / "Velmora.desktop").string(), shortcut));
    EXPECT_EQ(shortcut.target, (install / "Launcher" / "Launcher.exe").string());
    EXPECT_FALSE(fs::exists(other / "Velmora.desktop"));
    // The launcher judged, in its own folder, told the path the installation is recorded under.
    EXPECT_EQ(WaitForLauncherRecord(moved / "Launcher-moved"),
              "\"" + (install / "Launcher" / "Launcher.exe").string() + "\"\n" +
                  (moved / "Launcher-moved").string() + "\n");
    for (const fs::path& replacement : {moved / "Launcher", other / "Launcher"})
        EXPECT_FALSE(fs::exists(replacement / kFakeLauncherRecord)) << replacement;
}

// The entry and the shortcuts are made; the user is told, reason first, that the launcher did not
// start, and why.
TEST_F(FinishInstallTest, ALauncherThatDoesNotStartIsTold) {
    ASSERT_NE(written, nullptr);
    const fs::path launcher = install / "Launcher" / "Launcher.exe";
    fs::permissions(launcher, fs::perms::owner_read | fs::perms::owner_write);  // no program any more
    EXPECT_EQ(Finish(), FinishResult::kLauncherNotStarted);
    EXPECT_EQ(failure.reason.rfind(L"The launcher could not be started: it may not be run", 0), 0u)
        << plat::WideToUtf8(failure.reason);
    EXPECT_EQ(failure.file, plat::Utf8ToWide(launcher.string()));
    EXPECT_TRUE(HasUninstallEntry());
    EXPECT_TRUE(fs::exists(install / "Velmora.desktop"));
    telemetry.TakeEvents();
}

}  // namespace
}  // namespace velmora::test
