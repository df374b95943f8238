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
    for (const fs::path& part : fs::path(path)) {
        step /= part;
        if (fs::is_symlink(fs::symlink_status(step, error)))
            return true;
    }
    return false;
}

}  // namespace

std::optional<FolderRefusal> FolderChangeAt(const std::wstring& path, const plat::FileIdentity& written) {
    const std::string native = plat::WideToUtf8(path);
    const std::unique_ptr<plat::FolderTree> named = plat::FolderTree::Open(native);
    if (named == nullptr)
        return LeadsThroughALink(native) ? FolderRefusal::kLinked : FolderRefusal::kMoved;
    if (named->RootIdentity() == written)
        return std::nullopt;
    return named->RootIsMountPoint() ? FolderRefusal::kMounted : FolderRefusal::kMoved;
}

FinishResult FinishInstall(plat::FolderTree& installFolder, const std::wstring& folder,
                           const plat::FileIdentity& launcherFolder, const std::atomic<bool>& ending,
                           InstallFailure& failure) {
    if (ending) {
        return FinishResult::kEnded;
    }
    SendBiEvent(kInstallSuccessEvent, L"");
    // Judged right before the steps that name the installation by its path, however long the
    // way here took.
    const std::pair<std::wstring, plat::FileIdentity> written[] = {
        {folder, installFolder.RootIdentity()},
        {LauncherFolderOf(folder), launcherFolder},
    };
    for (const auto& [path, identity] : written) {
        if (const std::optional<FolderRefusal> change = FolderChangeAt(path, identity)) {
            failure = DescribeFolderRefusal(*change, path);
            return FinishResult::kFolderChanged;
        }
    }
    const std::function<void()> steps[] = {
        [&] { WriteUninstallEntry(folder); },
        [&] { CreateShortcuts(installFolder, folder); },
    };
    for (const std::function<void()>& step : steps) {
        if (ending) {
            return FinishResult::kEnded;
        }
        step();
    }
    if (ending) {
        return FinishResult::kEnded;
    }
    const std::wstring launcher = LauncherPathOf(folder);
    if (!StartLauncher(installFolder, launcher)) {
        failure = DescribeLauncherStartFailure(launcher, plat::GetLastError());
        return FinishResult::kLauncherNotStarted;
    }
    return FinishResult::kDone;
}
