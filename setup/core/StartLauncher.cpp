#include "setup/core/StartLauncher.h"

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"

std::wstring LauncherCommandLine(const std::wstring& launcherPath) {
    return L"\"" + launcherPath + L"\"";
}

void StartLauncher(const std::wstring& launcherPath) {
    const std::string path = plat::WideToUtf8(launcherPath);
    // In a session of its own: the launcher runs on after the installer has ended.
    (void)plat::StartDetachedProcess(plat::WideToUtf8(LauncherCommandLine(launcherPath)),
                                     plat::FolderOf(path));
}
