/*
 * Tells whether a program of the installation is running by comparing paths with the system's
 * process list. Both sides pass through ComparableProgramPath, so letter case and extension do not
 * count.
 */
#include "uninstall/RunningPrograms.h"

#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"

using namespace plat;

std::string ComparableProgramPath(const std::string& path) {
    std::string native = ToLowerUtf8(ToNativePath(path));
    const size_t slash = native.rfind('/');
    // Only a dot after the last slash starts an extension: "/Opt/App.d/Launch.bin" becomes
    // "/opt/app.d/launch", while "/opt/app.d/launch" stays whole.
    const size_t dot = native.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        native.resize(dot);
    return native;
}

namespace {
// The system names a running program by its real path: the folder's links resolved.
std::string RealFolderPath(const std::string& path) {
    const std::filesystem::path native = ToNativePath(path);
    std::error_code error;
    // Only the parent folder is resolved, and it need not exist; on an error the path is compared
    // unresolved.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(native.parent_path(), error);
    return error ? native.string() : (folder / native.filename()).string();
}
}  // namespace

bool IsProcessRunning(const std::wstring& path) {
    const std::string wanted = ComparableProgramPath(RealFolderPath(WideToUtf8(path)));
    for (const ProcessInfo& process : ListProcesses()) {
        // A process without a known path is skipped and so never counts as a match.
        if (!process.exePath.empty() && ComparableProgramPath(process.exePath) == wanted)
            return true;
    }
    return false;
}

bool IsInstallationRunning(const UninstallEntry& entry) {
    return IsProcessRunning(GetLauncherExePath(entry)) ||
           IsProcessRunning(entry.LauncherPath + L"\\Launch.bin") || IsProcessRunning(GetGameExePath(entry));
}
