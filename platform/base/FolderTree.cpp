// Every step below the root is an openat with O_NOFOLLOW from the folder before it, and every
// change is made with the *at calls on the open folder, so no path is ever resolved again from
// the top: a component replaced by a link meanwhile makes the call fail instead of leaving the tree.
#include "platform/base/FolderTree.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <utility>

#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/internal/FileAttributesOf.h"
#include "platform/base/internal/FolderEntries.h"

namespace plat {

namespace {
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A folder on the way that is missing, not a folder, or a link is a missing path to the caller.
void SetStepError(int err) {
    if (err == ENOENT || err == ENOTDIR || err == ELOOP) {
        SetLastError(kErrorPathNotFound);
    } else {
        SetLastError(ErrorFromErrno(err));
    }
}

// The entry itself (a link as a link); the root is no entry of its own.
bool StatEntry(int folderFd, const std::string& name, struct stat& st) {
    if (name.empty()) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool SameObject(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

bool SplitPathComponents(const std::string& path, std::vector<std::string>& components) {
    std::string current;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (current == "." || current == "..")
                return false;
            if (!current.empty())
                components.push_back(current);
            current.clear();
        } else {
            current += path[i];
        }
    }
    return true;
}

std::unique_ptr<FolderTree> FolderTree::Open(const std::string& root) {
    std::vector<std::string> components;
    if (root.empty() || !SplitPathComponents(root, components)) {
        SetLastError(kErrorBadPathname);
        return nullptr;
    }
    int fd = open(root[0] == '/' ? "/" : ".", kFolderFlags);
    int parent = -1;
    for (size_t i = 0; fd >= 0 && i < components.size(); ++i) {
        const int next = openat(fd, components[i].c_str(), kFolderFlags);
        const int err = errno;
        if (parent >= 0)
            close(parent);
        parent = fd;
        fd = next;
        errno = err;
    }
    if (fd < 0) {
        SetStepError(errno);
        if (parent >= 0)
            close(parent);
        return nullptr;
    }
    return std::unique_ptr<FolderTree>(
        new FolderTree(fd, parent, components.empty() ? std::string() : components.back()));
}

FolderTree::FolderTree(int rootFd, int parentFd, std::string rootName)
    : rootFd_(rootFd), parentFd_(parentFd), rootName_(std::move(rootName)) {
    struct statx root {};
    if (statx(rootFd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &root) == 0) {
        rootDevice_ = makedev(root.stx_dev_major, root.stx_dev_minor);
        rootMount_ = (root.stx_mask & STATX_MNT_ID) != 0 ? root.stx_mnt_id : 0;
    }
}

int FolderTree::OnRootMount(int fd) {
    // A bind mount of this same file system has the root's device: only the mount tells it apart.
    struct statx folder {};
    if (fd >= 0 && statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &folder) == 0 &&
        makedev(folder.stx_dev_major, folder.stx_dev_minor) == rootDevice_ &&
        (folder.stx_attributes & folder.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 &&
        ((folder.stx_mask & STATX_MNT_ID) == 0 || rootMount_ == 0 || folder.stx_mnt_id == rootMount_))
        return fd;
    if (fd >= 0)
        close(fd);
    SetLastError(kErrorPathNotFound);
    return -1;
}

FolderTree::~FolderTree() {
    CloseChain(0);
    close(rootFd_);
    if (parentFd_ >= 0)
        close(parentFd_);
}

void FolderTree::CloseChain(size_t keep) {
    while (chainFds_.size() > keep) {
        close(chainFds_.back());
        chainFds_.pop_back();
        chainNames_.pop_back();
    }
}

int FolderTree::OpenParent(const std::string& path, std::string& leaf) {
    std::vector<std::string> components;
    if (!SplitPathComponents(path, components)) {
        SetLastError(kErrorBadPathname);
        return -1;
    }
    leaf = components.empty() ? std::string() : components.back();
    if (!components.empty())
        components.pop_back();
    size_t common = 0;
    while (common < components.size() && common < chainNames_.size() &&
           components[common] == chainNames_[common])
        ++common;
    CloseChain(common);
    for (size_t i = common; i < components.size(); ++i) {
        const int from = i == 0 ? rootFd_ : chainFds_.back();
        const int opened = openat(from, components[i].c_str(), kFolderFlags);
        if (opened < 0) {
            SetStepError(errno);
            return -1;
        }
        const int fd = OnRootMount(opened);
        if (fd < 0)
            return -1;
        chainFds_.push_back(fd);
        chainNames_.push_back(components[i]);
    }
    return chainFds_.empty() ? rootFd_ : chainFds_.back();
}

int FolderTree::OpenEntry(const std::string& path, std::string& leaf, struct ::stat& st) {
    const int parent = OpenParent(path, leaf);
    return parent >= 0 && StatEntry(parent, leaf, st) ? parent : -1;
}

std::optional<std::vector<DirEntry>> FolderTree::List(const std::string& folder, FileIdentity* opened) {
    std::string leaf;
    const int parent = OpenParent(folder, leaf);
    if (parent < 0)
        return std::nullopt;
    const int listed = openat(parent, leaf.empty() ? "." : leaf.c_str(), kFolderFlags);
    if (listed < 0) {
        SetStepError(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (opened != nullptr && fstat(listed, &st) == 0)
        *opened = IdentityOf(st);
    const int fd = OnRootMount(listed);
    if (fd < 0)
        return std::nullopt;
    return detail::ReadFolderEntries(fd);
}

uint32_t FolderTree::GetAttributes(const std::string& path) {
    std::string leaf;
    const int parent = OpenParent(path, leaf);
    if (parent < 0)
        return kInvalidFileAttributes;
    struct stat st {};
    if (fstatat(parent, leaf.empty() ? "." : leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastErrorFromErrno();
        return kInvalidFileAttributes;
    }
    return detail::AttributesOf(st, leaf);
}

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
    std::string leaf;
    struct stat st {};
    const int parent = OpenEntry(path, leaf, st);
    if (parent < 0)
        return false;
    const bool readOnly = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    if (S_ISDIR(st.st_mode) || readOnly || IsRunningProgramAt(parent, leaf, st)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (unlinkat(parent, leaf.c_str(), 0) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool FolderTree::UnlinkFile(const std::string& path) {
    std::string leaf;
    struct stat st {};
    const int parent = OpenEntry(path, leaf, st);
    if (parent < 0)
        return false;
    if (S_ISDIR(st.st_mode) || IsRunningProgramAt(parent, leaf, st)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (!InWritableFolder(parent, [&] { return unlinkat(parent, leaf.c_str(), 0); })) {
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

bool FolderTree::IsLinkToFolder(const std::string& path) {
    std::string leaf;
    struct stat st {};
    const int parent = OpenEntry(path, leaf, st);
    struct stat target {};
    return parent >= 0 && S_ISLNK(st.st_mode) && fstatat(parent, leaf.c_str(), &target, 0) == 0 &&
           S_ISDIR(target.st_mode);
}

bool FolderTree::IsPlainFile(const std::string& path) {
    std::string leaf;
    struct stat st {};
    return OpenEntry(path, leaf, st) >= 0 && S_ISREG(st.st_mode);
}

bool FolderTree::RootIs(const std::string& nativePath) const {
    struct stat named {};
    struct stat root {};
    return stat(nativePath.c_str(), &named) == 0 && fstat(rootFd_, &root) == 0 && SameObject(named, root);
}

FileIdentity FolderTree::RootIdentity() const {
    struct stat root {};
    return fstat(rootFd_, &root) == 0 ? IdentityOf(root) : FileIdentity{};
}

bool FolderTree::RootIsMountPoint() const {
    struct statx root {};
    if (statx(rootFd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &root) == 0 &&
        (root.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
        (root.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return true;
    // Where the system cannot tell: the folder above lies on another device, or is the folder itself.
    struct stat own {};
    struct stat above {};
    return fstat(rootFd_, &own) != 0 || fstatat(rootFd_, "..", &above, 0) != 0 ||
           own.st_dev != above.st_dev || own.st_ino == above.st_ino;
}

bool FolderTree::TryLockRoot() {
    int result = 0;
    do {
        result = flock(rootFd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        SetLastError(errno == EWOULDBLOCK ? kErrorSharingViolation : ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool FolderTree::RemoveRoot() {
    struct stat named {};
    struct stat root {};
    if (parentFd_ < 0 || fstat(rootFd_, &root) != 0 ||
        fstatat(parentFd_, rootName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameObject(named, root)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (unlinkat(parentFd_, rootName_.c_str(), AT_REMOVEDIR) != 0) {
        SetLastError(errno == EEXIST ? kErrorDirNotEmpty : ErrorFromErrno(errno));
        return false;
    }
    return true;
}

}  // namespace plat
