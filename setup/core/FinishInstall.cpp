#include "setup/core/FinishInstall.h"

#include <functional>
#include <memory>

#include "platform/base/LastError.h"
#include "platform/base/Text.h"
#include "setup/core/GameShortcuts.h"
#include "setup/core/InstallEvents.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/StartLauncher.h"
#include "setup/core/UninstallEntry.h"
#include "telemetry/BiEvent.h"

namespace {

// Whether the install folder's path still leads, without a link, to the folder written to.
bool StillAt(const plat::FolderTree& written, const std::wstring& folder) {
    const std::unique_ptr<plat::FolderTree> named = plat::FolderTree::Open(plat::WideToUtf8(folder));
    return named != nullptr && named->RootIdentity() == written.RootIdentity();
}

}  // namespace

FinishResult FinishInstall(plat::FolderTree& installFolder, const std::wstring& folder,
                           const std::atomic<bool>& ending) {
    if (ending) {
        return FinishResult::kEnded;
    }
    SendBiEvent(kInstallSuccessEvent, L"");
    // Judged right before the steps that name the installation by its path, however long the
    // way here took.
    if (!StillAt(installFolder, folder)) {
        plat::SetLastError(plat::kErrorCantResolveFilename);
        return FinishResult::kFolderMoved;
    }
    const std::function<void()> steps[] = {
        [&] { WriteUninstallEntry(folder); },
        [&] { CreateShortcuts(installFolder, folder); },
        [&] { StartLauncher(installFolder, LauncherPathOf(folder)); },
    };
    for (const std::function<void()>& step : steps) {
        if (ending) {
            return FinishResult::kEnded;
        }
        step();
    }
    return FinishResult::kDone;
}
