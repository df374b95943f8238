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

#include <utility>

#include "platform/base/LastError.h"
#include "platform/base/internal/FileAttributesOf.h"
#include "platform/base/internal/FileIdentityOf.h"
#include "platform/base/internal/Flock.h"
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

// The folder `name` in the open folder, opened; with `make`, made first where it is missing.
int OpenStep(int folderFd, const std::string& name, bool make) {
    int fd = openat(folderFd, name.c_str(), kFolderFlags);
    if (fd < 0 && make && errno == ENOENT) {
        if (mkdirat(folderFd, name.c_str(), 0755) != 0 && errno != EEXIST)  // as CreateDirectory makes them
            return -1;
        fd = openat(folderFd, name.c_str(), kFolderFlags);
    }
    return fd;
}

// Why a step could not be opened; where folders are being made, a link in the step's place is
// named as such.
void SetOpenStepError(int folderFd, const std::string& name, int err, bool make) {
    struct stat st {};
    if (make && fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        SetLastError(kErrorCantResolveFilename);
    } else {
        SetStepError(err);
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
    return OpenSteps(root, false);
}

std::unique_ptr<FolderTree> FolderTree::OpenMaking(const std::string& root) {
    return OpenSteps(root, true);
}

std::unique_ptr<FolderTree> FolderTree::OpenSteps(const std::string& root, bool make) {
    std::vector<std::string> components;
    if (root.empty() || !SplitPathComponents(root, components)) {
        SetLastError(kErrorBadPathname);
        return nullptr;
    }
    int fd = open(root[0] == '/' ? "/" : ".", kFolderFlags);
    int parent = -1;
    for (size_t i = 0; fd >= 0 && i < components.size(); ++i) {
        const int next = OpenStep(fd, components[i], make);
        if (next < 0)
            SetOpenStepError(fd, components[i], errno, make);
        if (parent >= 0)
            close(parent);
        parent = fd;
        fd = next;
    }
    if (fd < 0) {
        if (parent < 0)
            SetStepError(errno);
        else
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
        rootInode_ = root.stx_ino;
        rootMount_ = (root.stx_mask & STATX_MNT_ID) != 0 ? root.stx_mnt_id : 0;
    }
}

int FolderTree::OnRootMount(int fd) {
    // A bind mount of this same file system has the root's device: only the mount tells it apart.
    // The top of a mount is another volume's, but for the root's own top: a root that is a
    // volume's mount point is listed like any other.
    struct statx folder {};
    if (fd >= 0 && statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &folder) == 0 &&
        makedev(folder.stx_dev_major, folder.stx_dev_minor) == rootDevice_ &&
        ((folder.stx_attributes & folder.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 ||
         folder.stx_ino == rootInode_) &&
        ((folder.stx_mask & STATX_MNT_ID) == 0 || rootMount_ == 0 || folder.stx_mnt_id == rootMount_))
        return fd;
    if (fd >= 0)
        close(fd);
    SetLastError(kErrorNotSameDevice);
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
    return OpenChain(components, false);
}

int FolderTree::OpenChain(const std::vector<std::string>& components, bool make) {
    size_t common = 0;
    while (common < components.size() && common < chainNames_.size() &&
           components[common] == chainNames_[common])
        ++common;
    CloseChain(common);
    for (size_t i = common; i < components.size(); ++i) {
        const int from = i == 0 ? rootFd_ : chainFds_.back();
        const int opened = OpenStep(from, components[i], make);
        if (opened < 0) {
            SetOpenStepError(from, components[i], errno, make);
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
        *opened = detail::IdentityOf(st);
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
    return stat(nativePath.c_str(), &named) == 0 && fstat(rootFd_, &root) == 0 &&
           detail::IdentityOf(named) == detail::IdentityOf(root);
}

FileIdentity FolderTree::RootIdentity() const {
    struct stat root {};
    return fstat(rootFd_, &root) == 0 ? detail::IdentityOf(root) : FileIdentity{};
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
    const int error = detail::Flock(rootFd_, LOCK_EX | LOCK_NB);
    if (error != 0) {
        SetLastError(error == EWOULDBLOCK ? kErrorSharingViolation : ErrorFromErrno(error));
        return false;
    }
    return true;
}

bool FolderTree::ShareRootLock() {
    const int error = detail::Flock(rootFd_, LOCK_SH);
    if (error != 0) {
        SetLastError(ErrorFromErrno(error));
        return false;
    }
    return true;
}

bool FolderTree::RemoveRoot() {
    struct stat named {};
    struct stat root {};
    if (parentFd_ < 0 || fstat(rootFd_, &root) != 0 ||
        fstatat(parentFd_, rootName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        detail::IdentityOf(named) != detail::IdentityOf(root)) {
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
