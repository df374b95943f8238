/*
 * Finds the user's base folders as absolute paths, taking the environment first, then the password
 * database, and /tmp as the last resort. An empty or relative variable counts as unset.
 */
#include "platform/base/internal/UserFolders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/base/Files.h"

namespace plat {

std::string detail::AbsoluteFromEnvironment(const char* variable) {
    const char* value = getenv(variable);
    return (value && *value == '/') ? std::string(value) : std::string();
}

std::string detail::HomeFolder() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    // Backs the strings of `entry`, so the path is copied into the result before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/tmp";
}

std::string detail::XdgFolder(const char* variable, const char* fallbackBelowHome) {
    std::string folder = AbsoluteFromEnvironment(variable);
    return folder.empty() ? HomeFolder() + "/" + fallbackBelowHome : folder;
}

std::string GetHomeFolder() {
    std::string home = detail::HomeFolder();
    // "/home/u//" becomes "/home/u", while a plain "/" stays.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

}  // namespace plat
