#include "uninstall/RunUninstall.h"

#include <vector>

#include "platform/base/MachineLock.h"
#include "platform/base/SharedFolders.h"
#include "platform/base/Text.h"
#include "uninstall/InstallGuard.h"
#include "uninstall/RemovalSteps.h"
#include "uninstall/RunningPrograms.h"
#include "uninstall/UninstallKey.h"
#include "uninstall/UninstallStrings.h"

using namespace plat;

namespace {
std::wstring EntryKeyPath() {
    return std::wstring(kUninstallKeyPath) + L"\\" + GetUninstallKeyName();
}
}  // namespace

bool RunUninstall(HWND window, ShowMessageFunction showMessage) {
    PostMessage(window, WM_UNINSTALL_PAGE, 1, 0);
    // One uninstall at a time, from before the entry is read to the last folder: the entry goes
    // early in a removal, the lock stays with the machine's state. This uninstaller has nothing
    // left to do then, so it says so and ends. Where the machine's state cannot hold the lock (no
    // folder yet: then there is no entry either), the removal goes on without it.
    std::unique_ptr<MachineLock> oneAtATime;
    if (TakeMachineLock(kUninstallLockName, &oneAtATime) == MachineLockResult::kHeldElsewhere) {
        showMessage(LoadUninstallString(IDS_UNINSTALL_RUNNING), window);
        PostMessage(window, WM_CLOSE, 0, 0);
        return false;
    }
    // A refusal ends this uninstall before its box: while the user reads it, none runs.
    const auto refuse = [&](uint32_t message) {
        oneAtATime.reset();
        showMessage(LoadUninstallString(message), window);
        return false;
    };
    const UninstallEntry entry = ReadUninstallEntry();
    // Only an entry that plainly describes an installation of this suite leads to a delete, and
    // the delete works on the very folder that was judged.
    const std::unique_ptr<FolderTree> tree =
        entry.InstallLocation.empty() || entry.LinkName.empty() ? nullptr : OpenInstallFolder(entry);
    if (!tree)
        return refuse(IDS_INSTALL_NOT_FOUND);
    if (IsInstallationRunning(entry))
        return refuse(IDS_PROGRAM_RUNNING);

    // The whole tree is judged before anything goes: a shared folder met anywhere in it (home
    // bound below the installation, say) refuses the removal as a whole.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (!CollectFiles(*tree, "", SharedFolderIdentities(), files, folders))
        return refuse(IDS_INSTALL_NOT_FOUND);
    DeleteRegKeyTree(Hive::LocalMachine, EntryKeyPath());
    DeleteShortcuts(*tree, entry.LinkName, GetLauncherExePath(entry));

    const size_t count = files.size();
    PostMessage(window, WM_UNINSTALL_PROGRESS, 0, static_cast<LPARAM>(count));
    for (size_t i = 0; i < count; ++i) {
        ForceDeleteFile(*tree, files[i]);
        PostMessage(window, WM_UNINSTALL_PROGRESS, i + 1, static_cast<LPARAM>(count));
    }
    PostMessage(window, WM_UNINSTALL_PROGRESS, 100, 100);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        tree->RemoveDirectory(*folder);
    // A volume mounted at the install folder is emptied; the folder it is mounted on is not ours.
    if (!tree->RootIsMountPoint())
        tree->RemoveRoot();
    return true;
}

uint32_t UninstallThreadProc(HWND window, ShowMessageFunction showMessage) {
    const bool removed = RunUninstall(window, showMessage);
    PostMessage(window, WM_UNINSTALL_PAGE, removed ? 2 : 0, 0);
    return 0;
}
