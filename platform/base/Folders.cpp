// Folders: create and remove one level, free space, the current folder.
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

bool CreateDirectory(const std::string& path) {
    std::string native = ToNativePath(path);
    if (mkdir(native.c_str(), 0755) == 0)
        return true;
    int err = errno;
    // mkdir reports ENOENT when a folder above the new one is missing, since only the last level
    // is made here.
    if (err == ENOENT) {
        SetLastError(kErrorPathNotFound);
    } else {
        detail::SetPathError(err, native);
    }
    return false;
}

bool RemoveDirectory(const std::string& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    // The entry's own status is needed: following a link here would hide it from the S_ISLNK
    // branch below.
    if (!detail::LstatPath(native, &st))
        return false;
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes as Windows removes a junction: the link only.
        struct stat target {};
        // stat follows the link, so one that dangles or leads to a file is kept and refused with
        // kErrorDirectory.
        if (stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode) && unlink(native.c_str()) == 0)
            return true;
        SetLastError(kErrorDirectory);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(kErrorDirectory);
        return false;
    }
    if (rmdir(native.c_str()) == 0)
        return true;
    // POSIX lets rmdir report a folder that still has entries as either code; both become
    // ENOTEMPTY.
    detail::SetPathError(errno == EEXIST ? ENOTEMPTY : errno, native);
    return false;
}

int64_t GetFreeDiskSpace(const std::string& path) {
    if (HasDriveLetter(path)) {
        SetLastError(kErrorPathNotFound);
        return -1;
    }
    std::string folder = ToNativePath(path.empty() ? "." : path);
    struct stat st {};
    // Up to the nearest folder that exists: a target folder is often not made yet.
    while (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::string parent = FolderOf(folder);
        // With no parent left, the walk ends at "/" for an absolute path, else at the current
        // folder.
        if (parent.empty())
            parent = folder.front() == '/' ? "/" : ".";
        // Without this stop, a top that cannot be read as a folder would loop forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) {
        SetLastErrorFromErrno();
        return -1;
    }
    // f_bavail leaves out blocks reserved for root. Both factors are widened before multiplying:
    // 1000 blocks of 4096 bytes give 4096000.
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

std::string GetCurrentFolder() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) {
        SetLastErrorFromErrno();
        return std::string();
    }
    return buffer;
}

// The current folder belongs to the whole process, so relative paths in every thread change
// meaning.
bool SetCurrentFolder(const std::string& path) {
    std::string native = ToNativePath(path);
    if (chdir(native.c_str()) == 0)
        return true;
    int err = errno;
    detail::SetPathError(err, native);
    // Must follow SetPathError, whose last error it replaces for these two codes.
    if (err == ENOENT || err == ENOTDIR)
        SetLastError(err == ENOENT ? kErrorFileNotFound : kErrorDirectory);
    return false;
}

}  // namespace plat
