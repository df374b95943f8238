#include "uninstall/RunUninstall.h"

#include <vector>

#include "platform/base/LastError.h"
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
    // left to do then, so it says so and ends.
    std::unique_ptr<MachineLock> oneAtATime;
    const MachineLockResult locked = TakeMachineLock(kUninstallLockName, &oneAtATime);
    const uint32_t lockError = GetLastError();
    if (locked == MachineLockResult::kHeldElsewhere) {
        showMessage(LoadUninstallString(IDS_UNINSTALL_RUNNING), window);
        PostMessage(window, WM_CLOSE, 0, 0);
        return false;
    }
    // A refusal ends this uninstall before its box: while the user reads it, none runs.
    const auto refuse = [&](const std::wstring& message) {
        oneAtATime.reset();
        showMessage(message, window);
        return false;
    };
    int32_t entryError = 0;
    const UninstallEntry entry = ReadUninstallEntry(&entryError);
    if (entryError != kErrorSuccess && entryError != kErrorFileNotFound)
        return refuse(UninstallFailure(IDS_ENTRY_NOT_READABLE, static_cast<uint32_t>(entryError)));
    // Only an entry that plainly describes an installation of this suite leads to a delete, and
    // the delete works on the very folder that was judged.
    const std::unique_ptr<FolderTree> tree =
        entry.InstallLocation.empty() || entry.LinkName.empty() ? nullptr : OpenInstallFolder(entry);
    if (!tree)
        return refuse(LoadUninstallString(IDS_INSTALL_NOT_FOUND));
    // Without the lock another uninstaller could remove the same installation at the same time
    // (where the machine's state has no folder, there is no entry either: it was not found above).
    if (!oneAtATime)
        return refuse(UninstallFailure(IDS_NO_UNINSTALL_LOCK, lockError));
    if (IsInstallationRunning(entry))
        return refuse(LoadUninstallString(IDS_PROGRAM_RUNNING));

    // The whole tree is judged before anything goes: a shared folder met anywhere in it (home
    // bound below the installation, say) refuses the removal as a whole.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (!CollectFiles(*tree, "", SharedFolderIdentities(), files, folders))
        return refuse(LoadUninstallString(IDS_INSTALL_NOT_FOUND));
    // The entry goes first, and nothing else goes without it: an installation whose entry stays
    // (a machine folder this user may not write) is left whole, and the user learns why.
    if (!DeleteRegKeyTree(Hive::LocalMachine, EntryKeyPath()))
        return refuse(UninstallFailure(IDS_ENTRY_NOT_REMOVABLE, GetLastError()));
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
