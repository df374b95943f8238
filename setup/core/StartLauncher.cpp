#include "setup/core/StartLauncher.h"

#include "platform/base/Text.h"
#include "skin/InstallContract.h"

std::wstring LauncherCommandLine(const std::wstring& launcherPath) {
    return L"\"" + launcherPath + L"\"";
}

bool StartLauncher(plat::FolderTree& written, const std::wstring& launcherPath) {
    const std::string program =
        plat::WideToUtf8(kLauncherFolderName) + "/" + plat::WideToUtf8(kLauncherFileName);
    // In a session of its own: the launcher runs on after the installer has ended.
    return written.StartDetachedProgram(program, plat::WideToUtf8(LauncherCommandLine(launcherPath)));
}
