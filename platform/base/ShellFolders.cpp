// Special folders from the XDG variables, with the XDG defaults below $HOME.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Shell.h"
#include "platform/base/internal/UserFolders.h"

namespace plat {

namespace {
using detail::XdgFolder;

// XDG_DESKTOP_DIR="$HOME/Desktop" in user-dirs.dirs; "" when absent.
std::string DesktopFromUserDirs() {
    // A file that cannot be opened makes the first getline fail, which ends in the empty result.
    std::ifstream in(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(in, line)) {
        // Matches only at the start of the line, so commented-out or indented entries are passed
        // over.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The 5 is the length of "$HOME": with home /home/u, "$HOME/Desk" becomes /home/u/Desk.
        if (value.rfind("$HOME", 0) == 0)
            value = detail::HomeFolder() + value.substr(5);
        // The first matching line decides. A relative value gives "", which sends the caller on to
        // its default.
        return !value.empty() && value.front() == '/' ? value : std::string();
    }
    return std::string();
}

// mkdir makes one level at a time, so this climbs to the nearest existing folder and creates the
// rest on the way back. With only /home/u present, /home/u/.local/share makes .local first, then
// share. An existing file in the way gives false.
bool MakeFolders(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = FolderOf(folder);
    // The comparison with the folder itself ends the climb where a path is its own parent.
    if (!parent.empty() && parent != folder && !MakeFolders(parent))
        return false;
    // Another process may create the folder between the stat and the mkdir; EEXIST then counts as
    // success.
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}
}  // namespace

namespace {
// Where the folder is, made or not; "" when that cannot be told.
std::string SpecialFolderPath(SpecialFolder which) {
    std::string folder;
    switch (which) {
        case SpecialFolder::Desktop:
            folder = detail::AbsoluteFromEnvironment("XDG_DESKTOP_DIR");
            if (folder.empty())
                folder = DesktopFromUserDirs();
            if (folder.empty())
                folder = detail::HomeFolder() + "/Desktop";
            break;
        case SpecialFolder::StartMenu:
        case SpecialFolder::StartMenuPrograms:
            folder = XdgFolder("XDG_DATA_HOME", ".local/share") + "/applications";
            break;
        case SpecialFolder::Temporary:
            folder = GetTempFolder();
            break;
        case SpecialFolder::ApplicationData:
            folder = XdgFolder("XDG_CONFIG_HOME", ".config");
            break;
        case SpecialFolder::LocalApplicationData:
            folder = XdgFolder("XDG_DATA_HOME", ".local/share");
            break;
    }
    // Stops at one character so that "/" or "//" is left as "/" for the root test below, while
    // "/home/u//" becomes "/home/u".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The root is nobody's special folder: a home that cannot be found must not put files there.
    return folder == "/" ? std::string() : folder;
}
}  // namespace

std::string GetSpecialFolder(SpecialFolder which) {
    const std::string folder = SpecialFolderPath(which);
    if (folder.empty() || !MakeFolders(folder)) {
        SetLastErrorFromErrno();
        return std::string();
    }
    return folder;
}

std::string FindSpecialFolder(SpecialFolder which) {
    const std::string folder = SpecialFolderPath(which);
    struct stat st {};
    // stat follows links, so a link to a folder is accepted, while a plain file of that name is
    // reported as path not found.
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(kErrorPathNotFound);
        return std::string();
    }
    return folder;
}

}  // namespace plat
