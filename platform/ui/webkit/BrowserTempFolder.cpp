#include "platform/ui/webkit/BrowserTempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/internal/Descriptor.h"

namespace plat::webkit {
namespace {

constexpr const char* kTempName = "tmp";
constexpr const char* kStuckPrefix = "tmp-";  // the folders that took the place of a stuck "tmp"

using plat::detail::Descriptor;

int OpenFolderAt(int at, const std::string& name) {
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The mount the open entry lies in; 0 where the system does not tell.
uint64_t MountOf(int fd) {
    struct statx status {};
    return statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) == 0 && (status.stx_mask & STATX_MNT_ID) != 0
               ? status.stx_mnt_id
               : 0;
}

std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    const int listed = ::dup(folder);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

// Removes what the open folder holds, entering neither a link nor another mount; false when
// something stayed.
bool EmptyFolder(int folder, dev_t device, uint64_t mount) {
    bool empty = true;
    for (const std::string& name : NamesIn(folder)) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
        } else if (S_ISDIR(status.st_mode)) {
            const Descriptor inner(OpenFolderAt(folder, name));
            const bool own = inner.get() >= 0 && status.st_dev == device && MountOf(inner.get()) == mount;
            empty = own && EmptyFolder(inner.get(), device, mount) && empty;
            empty = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && empty;
        } else {
            empty = ::unlinkat(folder, name.c_str(), 0) == 0 && empty;
        }
    }
    return empty;
}

// Empties the folder `name` of the open cache folder; false when it is not one of the cache's own
// mount (a mount there is never entered) or something stayed.
bool EmptyFolderAt(int cache, const std::string& name) {
    const Descriptor folder(OpenFolderAt(cache, name));
    struct stat status {};
    struct stat cacheStatus {};
    return folder.get() >= 0 && ::fstat(folder.get(), &status) == 0 && ::fstat(cache, &cacheStatus) == 0 &&
           status.st_dev == cacheStatus.st_dev && MountOf(folder.get()) == MountOf(cache) &&
           EmptyFolder(folder.get(), status.st_dev, MountOf(folder.get()));
}

}  // namespace

bool SettleCacheFolder(const std::string& cacheFolder, std::string* why) {
    const std::string name = FileNameOf(cacheFolder);
    const Descriptor parent(::open(FolderOf(cacheFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (parent.get() >= 0 && ::fstatat(parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode) && ::unlinkat(parent.get(), name.c_str(), 0) != 0) {
        *why = cacheFolder + " is a link that cannot be removed: " + std::strerror(errno);
        return false;
    }
    if (parent.get() < 0 || (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST)) {
        *why = cacheFolder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    if (Descriptor(OpenFolderAt(parent.get(), name)).get() < 0) {
        *why = cacheFolder + " is not a folder: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string PrepareBrowserTempFolder(const std::string& cacheFolder, std::string* why) {
    const Descriptor cache(OpenFolderAt(AT_FDCWD, cacheFolder));
    std::string folder;
    if (cache.get() >= 0) {
        for (const std::string& name : NamesIn(cache.get())) {
            if (name.rfind(kStuckPrefix, 0) == 0 && EmptyFolderAt(cache.get(), name)) {
                ::unlinkat(cache.get(), name.c_str(), AT_REMOVEDIR);
            }
        }
        struct stat status {};
        if (::fstatat(cache.get(), kTempName, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(status.st_mode)) {
            ::unlinkat(cache.get(), kTempName, 0);
        }
        const bool made = ::mkdirat(cache.get(), kTempName, 0700) == 0;
        if (made || (errno == EEXIST && EmptyFolderAt(cache.get(), kTempName))) {
            folder = cacheFolder + "/" + kTempName;
            ::fchmodat(cache.get(), kTempName, 0700, 0);
        } else {
            std::string unique = cacheFolder + "/" + kStuckPrefix + "XXXXXX";
            if (::mkdtemp(unique.data()) != nullptr) {
                folder = unique;
            }
        }
    }
    if (folder.empty()) {
        *why = "no temporary folder can be made in " + cacheFolder + ": " + std::strerror(errno);
    }
    MoveLibrariesTempFolder(folder.empty() ? "/dev/null" : folder);
    return folder;
}

}  // namespace plat::webkit
