/*
 * Builds a folder with a single copy of the bridge module, replacing the copy that an earlier call
 * made for the same source folder.
 */
#include "platform/ui/webkit/BridgeFolder.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/base/Files.h"

namespace plat::webkit {

std::string MakeBridgeFolder(const std::string& bridgeModule, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path module(bridgeModule);
    struct stat from {};
    if (stat(module.parent_path().c_str(), &from) != 0) {
        *why = module.parent_path().string() + " cannot be read";
        return {};
    }
    const std::string temp = GetTempFolder();
    if (temp.empty()) {
        *why = "there is no private temporary folder";
        return {};
    }
    // Device 2049 and inode 77 give "bridge-2049-77", so the name stays the same as long as the
    // module's folder does.
    const fs::path folder =
        fs::path(temp) / ("bridge-" + std::to_string(from.st_dev) + "-" + std::to_string(from.st_ino));
    std::error_code error;
    fs::remove_all(folder, error);  // what an earlier run left; links in it are removed, not followed
    // When the old folder could not be removed, create_directory returns false without setting an
    // error; the fixed text below then serves as the reason.
    if (!fs::create_directory(folder, error) ||
        !fs::copy_file(module, folder / module.filename(), fs::copy_options::overwrite_existing, error)) {
        *why = folder.string() + ": " + (error ? error.message() : std::string("cannot be made"));
        return {};
    }
    fs::permissions(folder, fs::perms::owner_all, error);
    return folder.string();
}

}  // namespace plat::webkit
