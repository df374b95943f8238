/*
 * Deletes entries and folder contents through open descriptors, looking each name up in its open
 * parent and following no link. Emptying lists a folder, descends into subfolders on the same
 * device and mount, and removes from the bottom up. Removing a single entry moves it to another
 * name first and deletes it only when its identity still matches.
 */
#include "platform/base/internal/FolderEmptying.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/base/internal/Descriptor.h"

namespace plat::detail {
namespace {

// The mount the open entry lies in; 0 where the system does not tell.
uint64_t MountOf(int fd) {
    struct statx status {};
    return statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) == 0 && (status.stx_mask & STATX_MNT_ID) != 0
               ? status.stx_mnt_id
               : 0;
}

// A failed entry does not end the loop: the others are still tried, and the result is true only
// when every listed one went.
bool EmptyFolderOfMount(int folder, dev_t device, uint64_t mount) {
    bool empty = true;
    for (const std::string& name : NamesIn(folder)) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
        } else if (S_ISDIR(status.st_mode)) {
            // Entered only when what was opened is the folder judged, of the same mount.
            const Descriptor inner(OpenFolderAt(folder, name));
            // The name may have passed to another folder since the fstatat, so the inode is
            // compared again on the open descriptor. A bind mount of the same file system shares
            // the device number; only the mount id tells it apart.
            struct stat opened {};
            const bool own = inner.get() >= 0 && ::fstat(inner.get(), &opened) == 0 &&
                             opened.st_dev == device && opened.st_ino == status.st_ino &&
                             MountOf(inner.get()) == mount;
            empty = own && EmptyFolderOfMount(inner.get(), device, mount) && empty;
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
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. Both share one read position, which the listing moves to the end.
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

bool EmptyOpenFolder(int folder) {
    struct stat status {};
    return ::fstat(folder, &status) == 0 && EmptyFolderOfMount(folder, status.st_dev, MountOf(folder));
}

// A `name` that is a mount point is refused before anything in it is touched; the emptied folder
// itself stays.
bool EmptyFolderAt(int at, const std::string& name) {
    const Descriptor folder(OpenFolderAt(at, name));
    struct stat status {};
    struct stat atStatus {};
    return folder.get() >= 0 && ::fstat(folder.get(), &status) == 0 && ::fstat(at, &atStatus) == 0 &&
           status.st_dev == atStatus.st_dev && MountOf(folder.get()) == MountOf(at) &&
           EmptyOpenFolder(folder.get());
}

bool RemoveJudgedEntry(int folder, const std::string& name, const struct stat& judged) {
    const std::string aside = name + ".removed-" + std::to_string(::getpid());
    // For "cache" in process 4321 the new name is "cache.removed-4321"; an entry already there
    // makes the rename fail instead of being overwritten.
    if (::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) != 0) {
        return false;
    }
    struct stat moved {};
    if (::fstatat(folder, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    // Another entry had taken the name: it gets it back unless the name is in use again. errno is
    // set last because the rename may change it.
    if (moved.st_dev != judged.st_dev || moved.st_ino != judged.st_ino) {
        ::renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
        errno = EAGAIN;
        return false;
    }
    if (!S_ISDIR(moved.st_mode)) {
        return ::unlinkat(folder, aside.c_str(), 0) == 0;
    }
    const Descriptor opened(OpenFolderAt(folder, aside));
    struct stat status {};
    if (opened.get() < 0 || ::fstat(opened.get(), &status) != 0 || status.st_dev != judged.st_dev ||
        status.st_ino != judged.st_ino) {
        return false;
    }
    // A folder that could not be emptied keeps the new name, with whatever is left in it.
    return EmptyOpenFolder(opened.get()) && ::unlinkat(folder, aside.c_str(), AT_REMOVEDIR) == 0;
}

bool RemoveEntryAt(int at, const std::string& name, std::string* why) {
    struct stat judged {};
    if (::fstatat(at, name.c_str(), &judged, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry already gone counts as removed, and `why` stays untouched.
        if (errno == ENOENT) {
            return true;
        }
    } else if (RemoveJudgedEntry(at, name, judged)) {
        return true;
    }
    *why = std::strerror(errno);
    return false;
}

// Links show up only when `mode` comes from a stat that does not follow them.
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

}  // namespace plat::detail
