// The changes below the root: entries deleted, a file's read-only mode, folders made, new files
// written and renamed. Each is made with the *at calls on the open folder that holds the entry.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/base/FolderTree.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/internal/CopyContent.h"
#include "platform/base/internal/FileIdentityOf.h"
#include "platform/base/internal/ProgramMode.h"

namespace plat {

namespace {
// The mode of the file that `handle` holds; the handle was opened without following a link, so a
// link put in the file's place meanwhile is never what changes.
bool ChangeModeOf(int handle, mode_t mode) {
    if (fchmod(handle, mode) == 0)
        return true;
    if (errno != EBADF)
        return false;
    // A handle that only names the file (opened for no access) is changed through its own entry.
    return chmod(("/proc/self/fd/" + std::to_string(handle)).c_str(), mode) == 0;
}

// The file itself, held open without following a link: for reading where it may be read, else as a
// handle that names it.
int OpenFileEntry(int folderFd, const std::string& name) {
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Runs `change` on an entry of the open folder; when the folder's mode refuses it, gives the
// folder's owner write and search permission through the handle and runs it once more. Only the
// folder's own mode changes, never an entry's.
bool InWritableFolder(int folderFd, const std::function<int()>& change) {
    if (change() == 0)
        return true;
    if (errno != EACCES)
        return false;
    constexpr mode_t kOpen = S_IWUSR | S_IXUSR;
    struct stat st {};
    if (fstat(folderFd, &st) != 0 || (st.st_mode & kOpen) == kOpen) {
        errno = EACCES;
        return false;
    }
    return fchmod(folderFd, (st.st_mode & 07777) | kOpen) == 0 && change() == 0;
}

bool IsRunningProgramAt(int folderFd, const std::string& name, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) == 0)
        return false;
    return IsProgramFileRunning("/proc/self/fd/" + std::to_string(folderFd) + "/" + name);
}
}  // namespace

bool FolderTree::SetAttributes(const std::string& path, uint32_t attributes) {
    std::string leaf;
    const int parent = OpenParent(path, leaf);
    if (parent < 0)
        return false;
    if (leaf.empty())
        return true;
    const int fd = OpenFileEntry(parent, leaf);
    if (fd < 0) {
        // A link is refused by the open; it has no read-only mode of its own.
        if (errno == ELOOP)
            return true;
        SetLastErrorFromErrno();
        return false;
    }
    struct stat st {};
    bool done = fstat(fd, &st) == 0;
    if (done && S_ISREG(st.st_mode)) {  // read-only applies to files only
        mode_t mode = st.st_mode & 07777;
        mode = (attributes & kAttributeReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
        done = ChangeModeOf(fd, mode);
    }
    const int err = errno;
    close(fd);
    if (!done) {
        SetLastError(ErrorFromErrno(err));
        return false;
    }
    return true;
}

bool FolderTree::DeleteFile(const std::string& path) {
    return RemoveFileEntry(path, true);
}

bool FolderTree::UnlinkFile(const std::string& path) {
    return RemoveFileEntry(path, false);
}

bool FolderTree::RemoveFileEntry(const std::string& path, bool layerRules) {
    std::string leaf;
    struct stat st {};
    const int parent = OpenEntry(path, leaf, st);
    if (parent < 0)
        return false;
    const bool readOnly = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    if (S_ISDIR(st.st_mode) || (layerRules && readOnly) || IsRunningProgramAt(parent, leaf, st)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    const auto unlinkEntry = [&] { return unlinkat(parent, leaf.c_str(), 0); };
    if (layerRules ? unlinkEntry() != 0 : !InWritableFolder(parent, unlinkEntry)) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool FolderTree::DeleteOnClose(const std::string& path) {
    std::string leaf;
    struct stat entry {};
    const int parent = OpenEntry(path, leaf, entry);
    if (parent < 0)
        return false;
    const int fd = openat(parent, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ETXTBSY ? kErrorSharingViolation : ErrorFromErrno(errno));
        return false;
    }
    struct stat st {};
    // The layer refuses to write a read-only file even where the kernel would allow it (root).
    const bool writable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
    const bool removed = writable && unlinkat(parent, leaf.c_str(), 0) == 0;
    const int err = errno;
    close(fd);
    if (!removed) {
        SetLastError(writable ? ErrorFromErrno(err) : kErrorAccessDenied);
        return false;
    }
    return true;
}

bool FolderTree::RemoveDirectory(const std::string& path) {
    std::string leaf;
    struct stat st {};
    const int parent = OpenEntry(path, leaf, st);
    if (parent < 0)
        return false;
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
        SetLastError(kErrorDirectory);
        return false;
    }
    const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
    if (!InWritableFolder(parent, [&] { return unlinkat(parent, leaf.c_str(), flags); })) {
        SetLastError(errno == EEXIST ? kErrorDirNotEmpty : ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool FolderTree::MakeFolders(const std::string& folder) {
    std::vector<std::string> components;
    if (!SplitPathComponents(folder, components)) {
        SetLastError(kErrorBadPathname);
        return false;
    }
    return OpenChain(components, true) >= 0;
}

int FolderTree::WriteNewFile(const std::string& path, const void* data, size_t size,
                             std::optional<uint32_t> mode) {
    std::string leaf;
    const int parent = OpenParent(path, leaf);
    if (parent < 0)
        return 1;
    if (leaf.empty()) {
        SetLastError(kErrorAccessDenied);
        return 1;
    }
    // Read and write: the program check reads the first bytes back.
    const int fd = openat(parent, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return 1;
    }
    struct stat st {};
    bool done =
        detail::WriteAll(fd, static_cast<const char*>(data), size) && fstat(fd, &st) == 0 &&
        fchmod(fd, mode ? static_cast<mode_t>(*mode) : detail::ProgramModeOf(fd, st.st_mode & 07777)) == 0;
    int err = errno;
    if (close(fd) != 0 && done) {
        done = false;
        err = errno;
    }
    if (!done) {
        unlinkat(parent, leaf.c_str(), 0);
        SetLastError(ErrorFromErrno(err));
        return 2;
    }
    return 0;
}

bool FolderTree::RenameInFolder(const std::string& path, const std::string& newName) {
    std::string leaf;
    struct stat st {};
    const int parent = OpenEntry(path, leaf, st);
    if (parent < 0)
        return false;
    std::vector<std::string> name;
    if (!SplitPathComponents(newName, name) || name.size() != 1) {
        SetLastError(kErrorBadPathname);
        return false;
    }
    struct stat existing {};
    if (fstatat(parent, newName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        detail::IdentityOf(existing) != detail::IdentityOf(st) &&
        (S_ISDIR(st.st_mode) || S_ISDIR(existing.st_mode) ||
         (S_ISREG(existing.st_mode) && (existing.st_mode & S_IWUSR) == 0) ||
         IsRunningProgramAt(parent, newName, existing))) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (renameat(parent, leaf.c_str(), parent, newName.c_str()) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

}  // namespace plat
