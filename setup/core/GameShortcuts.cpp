#include "setup/core/GameShortcuts.h"

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "setup/core/InstallFolders.h"
#include "setup/core/UninstallEntry.h"

namespace {

std::wstring LinkFileName() {
    return std::wstring(kGameDisplayName) + L".lnk";
}

// "" when the folder can be neither found nor made: the shortcut is then skipped, never put at
// the top of the file system.
std::wstring ShortcutIn(plat::SpecialFolder folder) {
    const std::string place = plat::GetSpecialFolder(folder);
    return place.empty() ? std::wstring() : JoinInstallPath(plat::Utf8ToWide(place), LinkFileName());
}

plat::Shortcut ShortcutTo(const std::wstring& workingFolder, const std::wstring& target,
                          const std::wstring& description) {
    plat::Shortcut shortcut;
    shortcut.target = plat::WideToUtf8(target);
    shortcut.workingFolder = plat::WideToUtf8(workingFolder);
    shortcut.description = plat::WideToUtf8(description);
    return shortcut;
}

// Whether anything (a file, a folder, a link, even a dangling one) has the shortcut's name.
bool ShortcutExists(const std::wstring& linkPath) {
    const std::string file = plat::ShortcutFileOf(plat::WideToUtf8(linkPath));
    return plat::GetFileAttributes(file) != plat::kInvalidFileAttributes;
}

}  // namespace

std::wstring DesktopShortcutPath() {
    return ShortcutIn(plat::SpecialFolder::Desktop);
}

std::wstring FolderShortcutPath(const std::wstring& installFolder) {
    return JoinInstallPath(installFolder, LinkFileName());
}

std::wstring StartMenuShortcutPath() {
    return ShortcutIn(plat::SpecialFolder::StartMenu);
}

bool CreateShortcut(const std::wstring& workingFolder, const std::wstring& target,
                    const std::wstring& linkPath, const std::wstring& description) {
    const std::string link = plat::ShortcutFileOf(plat::WideToUtf8(linkPath));
    // Written in a private folder beside the shortcut, so the entry keeps its own name, then moved
    // into place without replacing anything that appeared meanwhile.
    const std::string staging =
        plat::FolderOf(link) + "/.velmora-shortcut-" + std::to_string(plat::CurrentProcessId());
    if (!plat::CreateDirectory(staging)) {
        return false;
    }
    const std::string staged = staging + "/" + plat::FileNameOf(link);
    const bool placed = plat::CreateShortcut(staged, ShortcutTo(workingFolder, target, description)) &&
                        plat::MoveFile(staged, link, false);
    plat::DeleteFile(staged);
    plat::RemoveDirectory(staging);
    return placed;
}

void CreateShortcuts(plat::FolderTree& written, const std::wstring& installFolder) {
    const std::wstring launcherFolder = LauncherFolderOf(installFolder);
    const std::wstring target = LauncherPathOf(installFolder);
    const auto createOutside = [&](const std::wstring& link) {
        if (!link.empty() && !ShortcutExists(link)) {
            CreateShortcut(launcherFolder, target, link, kGameDisplayName);
        }
    };
    createOutside(DesktopShortcutPath());
    // The folder's own goes into the folder the files went into, whatever its path leads to now.
    plat::CreateShortcutIn(written, plat::WideToUtf8(LinkFileName()),
                           ShortcutTo(launcherFolder, target, kGameDisplayName));
    createOutside(StartMenuShortcutPath());
}
