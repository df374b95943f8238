#pragma once
// The desktop: opening URLs, special folders from XDG, and shortcuts as freedesktop .desktop
// files. Thread-safe.
#include <string>

namespace plat {

// Runs `xdg-open` with the URL as one argument (no shell). False when it could not be started.
bool OpenUrl(const std::string& url);

enum class SpecialFolder { Desktop, StartMenuPrograms, Temporary, ApplicationData, LocalApplicationData };
// The folder's path without trailing separator, created when missing.
std::string GetSpecialFolder(SpecialFolder folder);

struct Shortcut {
    std::string target;         // program path
    std::string arguments;
    std::string workingFolder;
    std::string iconPath;
    std::string description;
};
// `path` is the shortcut file (".lnk" names are stored as ".desktop").
bool CreateShortcut(const std::string& path, const Shortcut& shortcut);
bool ReadShortcut(const std::string& path, Shortcut& shortcut);
bool DeleteShortcut(const std::string& path);

}  // namespace plat
