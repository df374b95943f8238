#include "uninstall/RemovalSteps.h"

#include <algorithm>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"

using namespace plat;

namespace {
std::string Below(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}
}  // namespace

bool CollectFiles(FolderTree& tree, const std::string& folder, const std::vector<FileIdentity>& shared,
                  std::vector<std::string>& files, std::vector<std::string>& folders) {
    FileIdentity listed;
    const auto entries = tree.List(folder, &listed);
    if (std::find(shared.begin(), shared.end(), listed) != shared.end())
        return false;
    if (!entries)
        return true;
    for (const DirEntry& entry : *entries) {
        const std::string path = Below(folder, entry.name);
        if ((entry.attributes & kAttributeDirectory) != 0) {
            folders.push_back(path);
            if (!CollectFiles(tree, path, shared, files, folders))
                return false;
        } else if ((entry.attributes & kAttributeReparsePoint) != 0 && tree.IsLinkToFolder(path)) {
            folders.push_back(path);  // removed as a link, never entered
        } else {
            files.push_back(path);
        }
    }
    return true;
}

bool DeleteRegKeyTree(Hive hive, const std::wstring& keyPath) {
    const auto failed = [](uint32_t error) {
        SetLastError(error);
        return false;
    };
    if (keyPath.empty())
        return failed(kErrorInvalidParameter);
    RegKeyPtr key;
    const int32_t opened = RegOpenKey(hive, keyPath, kKeyWow64_32Key, key);
    if (opened == 2)
        return true;
    if (opened != 0)
        return failed(opened);
    std::wstring subKey;
    std::wstring deleted;
    while (key->EnumKey(0, subKey) == 0) {
        // A damaged store may list a sub-key that is not there to delete, or name the key itself:
        // the deletion ends there instead of going round without end.
        if (subKey.empty() || subKey.find(L'\\') != std::wstring::npos || subKey == deleted)
            return failed(kErrorBadDatabase);
        if (!DeleteRegKeyTree(hive, keyPath + L"\\" + subKey))
            return false;
        deleted = subKey;
    }
    key.reset();
    const int32_t removed = RegDeleteKey(hive, keyPath, kKeyWow64_32Key);
    return removed == 0 || failed(removed);
}

void DeleteShortcuts(FolderTree& installFolder, const std::wstring& linkName,
                     const std::wstring& launcherPath) {
    const std::string link = WideToUtf8(linkName) + ".lnk";
    const std::string launcher = WithSlashSeparators(WideToUtf8(launcherPath));
    for (SpecialFolder place : {SpecialFolder::Desktop, SpecialFolder::StartMenu}) {
        const std::string folder = FindSpecialFolder(place);
        if (folder.empty())
            continue;
        // A shortcut of that name that starts anything else is the user's own.
        const std::string file = ShortcutFileOf(folder + "/" + link);
        Shortcut shortcut;
        if (ReadShortcut(file, shortcut) && WithSlashSeparators(shortcut.target) == launcher)
            DeleteFile(file);
    }
    // A shortcut is stored as a desktop entry unless a file of the ".lnk" name itself exists.
    if (!installFolder.DeleteFile(link))
        installFolder.DeleteFile(ShortcutFileOf(link));
}

bool ForceDeleteFile(FolderTree& tree, const std::string& path) {
    if (tree.DeleteFile(path))
        return true;
    // In place of clearing the read-only attribute: the entry goes as it is, its folder opened up
    // where needed, and the file's mode (shared with its hard links elsewhere) stays.
    return tree.UnlinkFile(path) || tree.DeleteOnClose(path);
}
