/*
 * Tries the PATH folders from left to right, then /usr/sbin and /sbin, and takes the first entry
 * that access reports as executable; empty PATH elements are skipped, not read as the current
 * folder.
 */
#include "tools/journey/ProgramPath.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace velmora::tools {

std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

}  // namespace velmora::tools
