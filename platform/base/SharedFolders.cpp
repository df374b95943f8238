/*
 * Gathers candidate paths, turns those that stat can reach into identities, and looks for an open
 * folder's identity among them. The list is rebuilt for each question, so links or mounts changed
 * since the last call are taken into account.
 */
#include "platform/base/SharedFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/internal/FileIdentityOf.h"

namespace plat {

namespace {

// Each folder above `path` and the path itself, "/" first.
void AddWithAncestors(const std::string& path, std::vector<std::string>& folders) {
    // "/home/u" adds "/", "/home" and "/home/u"; an empty or relative path adds nothing.
    std::vector<std::string> steps;
    if (path.empty() || path[0] != '/' || !SplitPathComponents(path, steps))
        return;
    std::string folder;
    folders.push_back("/");
    for (const std::string& step : steps) {
        folder += "/" + step;
        folders.push_back(folder);
    }
}

std::vector<std::string> SharedFolders() {
    std::vector<std::string> folders = {"/"};
    if (const auto top = ListDirectory("/")) {
        for (const DirEntry& entry : *top)
            folders.push_back("/" + entry.name);
    }
    const std::string home = GetHomeFolder();
    AddWithAncestors(home, folders);
    // The error_code form reports a missing home without throwing. If /home/u links to /data/x/u,
    // only the resolved path brings in /data/x.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(home, error);
    if (!error)
        AddWithAncestors(real.string(), folders);
    return folders;
}

}  // namespace

std::vector<FileIdentity> SharedFolderIdentities() {
    std::vector<FileIdentity> identities;
    for (const std::string& folder : SharedFolders()) {
        // stat follows links, so a linked entry below "/" yields the identity of its target.
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0)
            identities.push_back(detail::IdentityOf(st));
    }
    return identities;
}

bool IsSharedFolder(const FolderTree& folder) {
    const std::vector<FileIdentity> shared = SharedFolderIdentities();
    return std::find(shared.begin(), shared.end(), folder.RootIdentity()) != shared.end();
}

}  // namespace plat
