#include "uninstall/InstallGuard.h"

#include <vector>

#include "platform/base/Files.h"
#include "platform/base/FolderTree.h"
#include "platform/base/Text.h"

using namespace plat;

namespace {

// The steps of an absolute path; false for a relative path or a "." or ".." step.
bool AbsoluteSteps(const std::string& path, std::vector<std::string>& steps) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\') && SplitPathComponents(path, steps);
}

bool IsPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& steps) {
    if (prefix.size() > steps.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (prefix[i] != steps[i])
            return false;
    }
    return true;
}

bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

std::string Join(const std::vector<std::string>& steps) {
    std::string path;
    for (const std::string& step : steps)
        path += "/" + step;
    return path;
}

// The home folder and every folder above it hold more than one installation's files.
bool HoldsHome(const std::vector<std::string>& steps) {
    std::vector<std::string> homeSteps;
    return AbsoluteSteps(GetHomeFolder(), homeSteps) && IsPrefix(steps, homeSteps);
}

}  // namespace

std::string PlainInstallFolder(const UninstallEntry& entry) {
    std::vector<std::string> folder;
    if (!AbsoluteSteps(WideToUtf8(entry.InstallLocation), folder) || folder.size() < 2 || HoldsHome(folder))
        return std::string();
    if (!IsPlainName(entry.LinkName) || !IsPlainName(entry.LauncherRun))
        return std::string();
    std::vector<std::string> launcherFolder;
    if (!AbsoluteSteps(WideToUtf8(entry.LauncherPath), launcherFolder) || !IsPrefix(folder, launcherFolder))
        return std::string();
    const uint32_t launcher = GetFileAttributes(WideToUtf8(GetLauncherExePath(entry)));
    if (launcher == kInvalidFileAttributes ||
        (launcher & (kAttributeDirectory | kAttributeReparsePoint)) != 0)
        return std::string();
    return ToNativePath(Join(folder));
}
