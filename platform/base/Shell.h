#pragma once
// The desktop: opening URLs, special folders from XDG, and shortcuts as freedesktop .desktop
// files. Thread-safe; results are the caller's.
#include <string>

#include "platform/base/FolderTree.h"

namespace plat {

// Runs `xdg-open` with the URL as one argument (no shell) and does not wait for it. False when it
// could not be started, or for a text that xdg-open would take as an option (leading '-').
bool OpenUrl(const std::string& url);

// Desktop: $XDG_DESKTOP_DIR, else the user-dirs.dirs entry, else ~/Desktop. StartMenu and
// StartMenuPrograms: $XDG_DATA_HOME/applications. Temporary: GetTempFolder(). ApplicationData:
// $XDG_CONFIG_HOME (~/.config). LocalApplicationData: $XDG_DATA_HOME (~/.local/share).
enum class SpecialFolder {
    Desktop,
    StartMenuPrograms,
    Temporary,
    ApplicationData,
    LocalApplicationData,
    StartMenu
};
// The folder's path without trailing separator, created when missing; "" when it cannot be (the
// root is never one).
std::string GetSpecialFolder(SpecialFolder folder);
// The same folder only when it exists as a folder; "" otherwise. Never creates anything.
std::string FindSpecialFolder(SpecialFolder folder);

struct Shortcut {
    std::string target;     // program path
    std::string arguments;  // a Windows command-line tail
    std::string workingFolder;
    std::string iconPath;
    std::string description;
};
// `path` is the shortcut file (".lnk" names are stored as ".desktop": ShortcutFileOf gives the
// file actually used, for existence checks). The entry's Name is the file name without extension.
// Target, arguments and folders are kept exactly for ReadShortcut.
std::string ShortcutFileOf(const std::string& path);
bool CreateShortcut(const std::string& path, const Shortcut& shortcut);
// CreateShortcut at `path` below the folder `folder` holds open, only when nothing has its name
// there yet: no existing file is replaced and no link followed, so the shortcut lands in the very
// folder that was opened, whatever a path leads to now.
bool CreateShortcutIn(FolderTree& folder, const std::string& path, const Shortcut& shortcut);
bool ReadShortcut(const std::string& path, Shortcut& shortcut);
bool DeleteShortcut(const std::string& path);

}  // namespace plat
