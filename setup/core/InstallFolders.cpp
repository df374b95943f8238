#include "setup/core/InstallFolders.h"

#include <memory>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/FolderTree.h"
#include "platform/base/SharedFolders.h"
#include "platform/base/Text.h"

namespace {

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

bool Exists(const std::wstring& path) {
    return plat::PathExists(plat::WideToUtf8(path));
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

bool MakeFolderForPath(const std::wstring& path, bool cutFilePart) {
    if (path.size() <= 1) {
        return false;
    }
    std::wstring folder = NativeForm(path);
    while (folder.size() > 1 && folder.back() == kPathSeparator) {
        folder.pop_back();
    }
    if (cutFilePart) {
        const size_t last = folder.rfind(kPathSeparator);
        folder = last == std::wstring::npos ? std::wstring() : folder.substr(0, last + 1);
    }
    return CreateDirectoryChain(folder);
}

bool CreateDirectoryChain(const std::wstring& folder) {
    if (folder.empty()) {
        return false;
    }
    if (Exists(folder)) {
        return true;
    }
    std::wstring chain = NativeForm(folder);
    if (chain.back() != kPathSeparator) {
        chain.push_back(kPathSeparator);
    }
    bool made = false;
    for (size_t at = chain.find(kPathSeparator); at != std::wstring::npos;
         at = chain.find(kPathSeparator, at + 1)) {
        if (at == 0) {
            continue;  // the root
        }
        const std::string prefix = plat::WideToUtf8(chain.substr(0, at));
        made = plat::IsDirectory(prefix) || plat::CreateDirectory(prefix);
    }
    return made;
}

std::wstring InstallFolderProblem(const std::wstring& installFolder) {
    if (installFolder.find_first_of(L"\"\\") != std::wstring::npos) {
        return L"The installation path may not contain \" or \\.";
    }
    const std::string folder = plat::WideToUtf8(installFolder);
    std::vector<std::string> steps;
    if (folder.empty() || folder[0] != '/' || !plat::SplitPathComponents(folder, steps)) {
        return L"The installation path must be a full path without . or .. steps.";
    }
    constexpr const wchar_t* kShared =
        L"The installation path may not be the top folder, a folder directly in it, your home folder or a "
        L"folder above it.";
    if (steps.size() < 2) {
        return kShared;
    }
    // The part that exists must be reached exactly as written, as the uninstaller will reach it.
    std::string prefix;
    std::unique_ptr<plat::FolderTree> opened;
    for (const std::string& step : steps) {
        prefix += "/" + step;
        opened = plat::FolderTree::Open(prefix);
        if (opened) {
            continue;
        }
        const uint32_t attributes = plat::GetFileAttributes(prefix);
        if (attributes == plat::kInvalidFileAttributes) {
            return L"";  // the rest is made by the install
        }
        if ((attributes & plat::kAttributeReparsePoint) != 0) {
            return L"The installation path may not lead through a link.";
        }
        if (plat::ToNativePath(prefix) != prefix) {
            return L"A folder of the installation path exists in another letter case.";
        }
        return L"The installation path names a file, not a folder.";
    }
    return plat::IsSharedFolder(*opened) ? kShared : L"";
}

bool LeadsThroughLink(const std::wstring& installFolder, const std::wstring& relativePath) {
    const std::wstring relative = NativeForm(relativePath);
    std::wstring folder = NativeForm(installFolder);
    size_t start = 0;
    for (size_t at = relative.find(kPathSeparator); at != std::wstring::npos;
         at = relative.find(kPathSeparator, start)) {
        folder = JoinInstallPath(folder, relative.substr(start, at - start));
        start = at + 1;
        const uint32_t attributes = plat::GetFileAttributes(plat::WideToUtf8(folder));
        if (attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeReparsePoint) != 0) {
            return true;
        }
    }
    return false;
}
