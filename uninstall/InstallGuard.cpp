/*
 * Judges an uninstall entry in two stages: first its texts alone, without touching the disk, then
 * the folder they name, once it is open. The first failed test ends the check with nullptr. The
 * caller receives the same FolderTree that was tested, so the path is not looked up again between
 * the check and the removal.
 */
#include "uninstall/InstallGuard.h"

#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/SharedFolders.h"
#include "platform/base/Text.h"
#include "skin/InstallContract.h"

using namespace plat;

namespace {

// A registry path in native form: `\` separates, nothing else changes.
std::string AsWritten(const std::wstring& path) {
    return WithSlashSeparators(WideToUtf8(path));
}

// The steps of an absolute native path; false for a relative path or a "." or ".." step.
bool AbsoluteSteps(const std::string& path, std::vector<std::string>& steps) {
    return !path.empty() && path[0] == '/' && SplitPathComponents(path, steps);
}

bool IsPlainName(const std::wstring& name) {
    // DeleteShortcuts appends this name to folder paths, where a separator or ".." could lead out
    // of the folder.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

bool HasInstallerShape(const UninstallEntry& entry, const std::vector<std::string>& folderSteps) {
    std::vector<std::string> launcherSteps;
    if (entry.LauncherRun != kLauncherFileName ||
        !AbsoluteSteps(AsWritten(entry.LauncherPath), launcherSteps))
        return false;
    // Compared step by step, with letter case: for "/opt/Suite" the launcher path must split into
    // "opt", "Suite" and the launcher folder's name, nothing more.
    std::vector<std::string> expected = folderSteps;
    expected.push_back(WideToUtf8(kLauncherFolderName));
    return launcherSteps == expected;
}

}  // namespace

std::unique_ptr<FolderTree> OpenInstallFolder(const UninstallEntry& entry) {
    const std::string location = AsWritten(entry.InstallLocation);
    std::vector<std::string> steps;
    if (!AbsoluteSteps(location, steps) || steps.empty() || !IsPlainName(entry.LinkName) ||
        !HasInstallerShape(entry, steps))
        return nullptr;
    std::unique_ptr<FolderTree> folder = FolderTree::Open(location);
    if (!folder || IsSharedFolder(*folder) ||
        !folder->IsPlainFile(WideToUtf8(kLauncherFolderName) + "/" + WideToUtf8(kLauncherFileName)))
        return nullptr;
    return folder;
}
