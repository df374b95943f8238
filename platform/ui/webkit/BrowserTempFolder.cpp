#include "platform/ui/webkit/BrowserTempFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/base/Files.h"

namespace plat::webkit {

std::string BrowserTempFolder(const std::string& cacheFolder) {
    return cacheFolder + "/tmp";
}

bool ResetBrowserTempFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder, error)) {
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, error);
    MoveLibrariesTempFolder(folder);
    return true;
}

}  // namespace plat::webkit
