/*
 * Takes an install from its last written file to a started launcher. FinishInstall sends the
 * success event, checks through OpenWrittenFolder that both recorded paths still lead to the
 * folders written, then makes the entry and shortcuts and starts the launcher. The order matters:
 * the checks come before anything that records a path, and the launcher folder they open is the
 * one the start uses. `ending` is read again between the stages, since it can change while they
 * run.
 */
#include "setup/core/FinishInstall.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/base/LastError.h"
#include "platform/base/Text.h"
#include "setup/core/GameShortcuts.h"
#include "setup/core/InstallEvents.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/StartLauncher.h"
#include "setup/core/UninstallEntry.h"
#include "telemetry/BiEvent.h"

namespace {

namespace fs = std::filesystem;

// Whether a step of `path` is a link now; only to tell the user what happened.
bool LeadsThroughALink(const std::string& path) {
    fs::path step;
    std::error_code error;
    // Tries each prefix in turn: "/a/b" is looked at as "/", "/a" and "/a/b". symlink_status
    // doesn't follow the last step, and with `error` a missing one doesn't throw but counts as no
    // link.
    for (const fs::path& part : fs::path(path)) {
        step /= part;
        if (fs::is_symlink(fs::symlink_status(step, error)))
            return true;
    }
    return false;
}

}  // namespace

// `change` is written only when nullptr is returned, so it means nothing after a success.
std::unique_ptr<plat::FolderTree> OpenWrittenFolder(const std::wstring& path,
                                                    const plat::FileIdentity& written,
                                                    FolderRefusal* change) {
    const std::string native = plat::WideToUtf8(path);
    std::unique_ptr<plat::FolderTree> named = plat::FolderTree::Open(native);
    if (named == nullptr) {
        *change = LeadsThroughALink(native) ? FolderRefusal::kLinked : FolderRefusal::kMoved;
    } else if (named->RootIdentity() != written) {
        *change = named->RootIsMountPoint() ? FolderRefusal::kMounted : FolderRefusal::kMoved;
        // Closed only now because the mount-point question above is put to the open folder.
        named.reset();
    }
    return named;
}

FinishResult FinishInstall(plat::FolderTree& installFolder, const std::wstring& folder,
                           const plat::FileIdentity& launcherFolder, const std::atomic<bool>& ending,
                           InstallFailure& failure) {
    // Asked before the event as well, so a window that has already ended reports no success.
    if (ending) {
        return FinishResult::kEnded;
    }
    SendBiEvent(kInstallSuccessEvent, L"");
    // Judged right before the steps that name the installation by its path, however long the
    // way here took. The launcher folder judged stays open: the launcher is started from it, so a
    // folder put in its place meanwhile is never run.
    const std::wstring launcherPath = LauncherFolderOf(folder);
    FolderRefusal change{};
    // The folder opened here is closed again at the end of the condition: only its identity
    // matters, as the install folder is already open in `installFolder`.
    if (OpenWrittenFolder(folder, installFolder.RootIdentity(), &change) == nullptr) {
        failure = DescribeFolderRefusal(change, folder);
        return FinishResult::kFolderChanged;
    }
    // Must stay alive until StartLauncher has returned, which is given this open folder.
    const std::unique_ptr<plat::FolderTree> launcher =
        OpenWrittenFolder(launcherPath, launcherFolder, &change);
    if (launcher == nullptr) {
        failure = DescribeFolderRefusal(change, launcherPath);
        return FinishResult::kFolderChanged;
    }
    const std::function<void()> steps[] = {
        [&] { WriteUninstallEntry(folder); },
        [&] { CreateShortcuts(installFolder, folder); },
    };
    // `ending` is looked at before each step, not during it: a step once begun runs through, and
    // what it made stays.
    for (const std::function<void()>& step : steps) {
        if (ending) {
            return FinishResult::kEnded;
        }
        step();
    }
    // The loop doesn't look again after its last step, so this catches a window that ended while
    // the shortcuts were being made.
    if (ending) {
        return FinishResult::kEnded;
    }
    const std::wstring program = LauncherPathOf(folder);
    // The last error is read straight after the failed start, before another call can replace it.
    if (!StartLauncher(*launcher, program)) {
        failure = DescribeLauncherStartFailure(program, plat::GetLastError());
        return FinishResult::kLauncherNotStarted;
    }
    return FinishResult::kDone;
}
