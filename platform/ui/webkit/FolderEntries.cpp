/*
 * RemoveEntryAt looks at an entry without following links, then unlinks it directly or, for a
 * folder, goes through EmptyFolderAt before removing the folder itself. EmptyFolderAt settles the
 * device and mount that the recursion in EmptyFolder must stay within. Each level works on names
 * relative to an open descriptor, so renaming a parent folder meanwhile cannot redirect a removal.
 */
#include "platform/ui/webkit/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::webkit {
namespace {

// The mount the open entry lies in; 0 where the system does not tell.
uint64_t MountOf(int fd) {
    struct statx status {};
    // With AT_EMPTY_PATH and an empty name, statx describes the descriptor itself. When both sides
    // of a comparison yield 0, the mounts count as equal and the device numbers alone decide.
    return statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) == 0 && (status.stx_mask & STATX_MNT_ID) != 0
               ? status.stx_mnt_id
               : 0;
}

// Removes what the open folder holds, entering neither a link nor another mount; false when
// something stayed.
bool EmptyFolder(int folder, dev_t device, uint64_t mount) {
    bool empty = true;
    // The names are collected before the first removal, so unlinking does not disturb a listing in
    // progress.
    for (const std::string& name : NamesIn(folder)) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
        } else if (S_ISDIR(status.st_mode)) {
            const Descriptor inner(OpenFolderAt(folder, name));
            // The device number differs for another file system; the mount id also catches a bind
            // mount of the same one.
            const bool own = inner.get() >= 0 && status.st_dev == device && MountOf(inner.get()) == mount;
            // `empty` stands last so that an earlier failure does not short-circuit the removal of
            // the remaining entries.
            empty = own && EmptyFolder(inner.get(), device, mount) && empty;
            empty = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && empty;
        } else {
            empty = ::unlinkat(folder, name.c_str(), 0) == 0 && empty;
        }
    }
    return empty;
}

}  // namespace

int OpenFolderAt(int at, const std::string& name) {
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    // fdopendir takes over its descriptor and closedir closes it, so a duplicate is listed and the
    // caller's stays open.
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

bool EmptyFolderAt(int at, const std::string& name) {
    const Descriptor folder(OpenFolderAt(at, name));
    struct stat status {};
    struct stat atStatus {};
    return folder.get() >= 0 && ::fstat(folder.get(), &status) == 0 && ::fstat(at, &atStatus) == 0 &&
           status.st_dev == atStatus.st_dev && MountOf(folder.get()) == MountOf(at) &&
           EmptyFolder(folder.get(), status.st_dev, MountOf(folder.get()));
}

std::string KindOfEntry(mode_t mode) {
    if (S_ISLNK(mode)) {
        return "a link";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a fifo";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "a file";
}

bool RemoveEntryAt(int at, const std::string& name, std::string* why) {
    struct stat status {};
    if (::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(status.st_mode)) {
        // An entry that vanished since the look above counts as removed.
        if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) {
            return true;
        }
        *why = std::strerror(errno);
        return false;
    }
    if (!EmptyFolderAt(at, name)) {
        *why = "what it holds cannot all be removed, or it is a mount of its own";
        return false;
    }
    if (::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
        return true;
    }
    *why = std::strerror(errno);
    return false;
}

}  // namespace plat::webkit
