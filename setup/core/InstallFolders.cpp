#include "setup/core/InstallFolders.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/FolderTree.h"
#include "platform/base/SharedFolders.h"
#include "platform/base/Text.h"

namespace {

namespace fs = std::filesystem;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// `\` becomes the platform separator and runs of separators become one.
std::wstring NativeForm(const std::wstring& path) {
    std::wstring result;
    result.reserve(path.size());
    for (wchar_t c : path) {
        if (IsSeparator(c)) {
            if (!result.empty() && result.back() == kPathSeparator) {
                continue;
            }
            c = kPathSeparator;
        }
        result.push_back(c);
    }
    return result;
}

// Runs of this platform's separator become one; a `\` is part of a name here and stays.
std::wstring CollapsedSeparators(const std::wstring& path) {
    std::wstring result;
    result.reserve(path.size());
    for (wchar_t c : path) {
        if (c != kPathSeparator || result.empty() || result.back() != kPathSeparator) {
            result.push_back(c);
        }
    }
    return result;
}

}  // namespace

std::wstring JoinInstallPath(const std::wstring& folder, const std::wstring& name) {
    return NativeForm(folder + kPathSeparator + name);
}

std::wstring InstallFolderFor(const std::wstring& chosen) {
    return CollapsedSeparators(chosen + kPathSeparator + kGameFolderName);
}

std::wstring DefaultInstallFolder() {
    return InstallFolderFor(plat::Utf8ToWide(plat::GetHomeFolder()));
}

std::wstring LauncherFolderOf(const std::wstring& installFolder) {
    return JoinInstallPath(installFolder, kLauncherFolderName);
}

std::wstring LauncherPathOf(const std::wstring& installFolder) {
    return JoinInstallPath(LauncherFolderOf(installFolder), kLauncherFileName);
}

InstallFolderCheck CheckInstallFolder(const std::wstring& installFolder) {
    if (installFolder.find_first_of(L"\"\\") != std::wstring::npos) {
        return {L"The installation path may not contain \" or \\.", L""};
    }
    const std::string text = plat::WideToUtf8(installFolder);
    std::vector<std::string> steps;
    if (text.empty() || text[0] != '/' || !plat::SplitPathComponents(text, steps)) {
        return {L"The installation path must be a full path without . or .. steps.", L""};
    }
    constexpr const wchar_t* kShared =
        L"The installation path may not be the top folder, a folder directly in it, your home folder or a "
        L"folder above it.";
    if (steps.size() < 2) {
        return {kShared, L""};
    }
    // The folder that holds the installation is taken as the system resolves it: links above the
    // installation are the system's layout or the user's own. What is missing is made by the
    // install, exactly as written.
    const std::string name = steps.back();
    steps.pop_back();
    std::error_code error;
    fs::path holder = "/";
    size_t existing = 0;
    for (; existing < steps.size(); ++existing) {
        const fs::path next = holder / steps[existing];
        const fs::file_status status = fs::status(next, error);
        if (!fs::exists(status)) {
            break;
        }
        if (!fs::is_directory(status)) {
            return {L"The installation path names a file, not a folder.", L""};
        }
        holder = next;
    }
    fs::path folder = fs::canonical(holder, error);
    if (error) {
        return {L"The installation path cannot be read.", L""};
    }
    for (size_t i = existing; i < steps.size(); ++i) {
        folder /= steps[i];
    }
    folder /= name;
    if (std::distance(folder.begin(), folder.end()) < 3) {  // "/", then one folder below it
        return {kShared, L""};
    }
    // The first step that does not exist yet (the installation's own folder at the latest).
    const fs::path missing = existing < steps.size() ? holder / steps[existing] : folder;
    const fs::file_status entry = fs::symlink_status(missing, error);
    if (fs::is_symlink(entry)) {  // the installation's own folder, or a link to nothing above it
        return {missing == folder ? L"The installation folder may not be a link."
                                  : L"The installation path leads through a broken link.",
                L""};
    }
    if (!fs::exists(entry)) {
        // The uninstaller finds the folder only as written: one of another letter case would be another.
        if (plat::ToNativePath(missing.string()) != missing.string()) {
            return {L"A folder of the installation path exists in another letter case.", L""};
        }
    } else if (!fs::is_directory(entry)) {
        return {L"The installation path names a file, not a folder.", L""};
    } else {
        const std::unique_ptr<plat::FolderTree> opened = plat::FolderTree::Open(folder.string());
        if (!opened) {
            return {L"The installation folder may not be a link.", L""};
        }
        if (plat::IsSharedFolder(*opened)) {
            return {kShared, L""};
        }
    }
    return {L"", plat::Utf8ToWide(folder.string())};
}

std::wstring InstallFolderProblem(const std::wstring& installFolder) {
    return CheckInstallFolder(installFolder).problem;
}
