#include "setup/core/StartLauncher.h"

#include "platform/base/Text.h"
#include "skin/InstallContract.h"

std::wstring LauncherCommandLine(const std::wstring& launcherPath) {
    return L"\"" + launcherPath + L"\"";
}

bool StartLauncher(plat::FolderTree& launcherFolder, const std::wstring& launcherPath) {
    // In a session of its own: the launcher runs on after the installer has ended.
    return launcherFolder.StartDetachedProgram(plat::WideToUtf8(kLauncherFileName),
                                               plat::WideToUtf8(LauncherCommandLine(launcherPath)));
}
