// Every step below the root is an openat with O_NOFOLLOW from the folder before it, and every
// change is made with the *at calls on the open folder, so no path is ever resolved again from
// the top: a component replaced by a link meanwhile makes the call fail instead of leaving the tree.
#include "platform/base/FolderTree.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool IsRunningProgramAt(int folderFd, const std::string& name, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) == 0)
        return false;
    return IsProgramFileRunning("/proc/self/fd/" + std::to_string(folderFd) + "/" + name);
}
}  // namespace

bool SplitPathComponents(const std::string& path, std::vector<std::string>& components) {
    std::string current;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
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
    const std::string native = ToNativePath(root);
    const int fd = open(native.c_str(), kFolderFlags);
    if (fd < 0) {
        SetStepError(errno);
        return nullptr;
    }
    return std::unique_ptr<FolderTree>(new FolderTree(fd));
}

FolderTree::FolderTree(int rootFd) : rootFd_(rootFd) {}

FolderTree::~FolderTree() {
    CloseChain(0);
    close(rootFd_);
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
        const int fd = openat(from, components[i].c_str(), kFolderFlags);
        if (fd < 0) {
            SetStepError(errno);
            return -1;
        }
        chainFds_.push_back(fd);
        chainNames_.push_back(components[i]);
    }
    return chainFds_.empty() ? rootFd_ : chainFds_.back();
}

int FolderTree::OpenEntry(const std::string& path, std::string& leaf, struct ::stat& st) {
    const int parent = OpenParent(path, leaf);
    return parent >= 0 && StatEntry(parent, leaf, st) ? parent : -1;
}

std::optional<std::vector<DirEntry>> FolderTree::List(const std::string& folder) {
    std::string leaf;
    const int parent = OpenParent(folder, leaf);
    if (parent < 0)
        return std::nullopt;
    const int fd = openat(parent, leaf.empty() ? "." : leaf.c_str(), kFolderFlags);
    if (fd < 0) {
        SetStepError(errno);
        return std::nullopt;
    }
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
    struct stat st {};
    if (fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    if (!S_ISREG(st.st_mode))
        return true;  // read-only applies to files only
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & kAttributeReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (fchmodat(parent, leaf.c_str(), mode, 0) != 0) {
        SetLastErrorFromErrno();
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
    if (unlinkat(parent, leaf.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
        SetLastError(errno == EEXIST ? kErrorDirNotEmpty : ErrorFromErrno(errno));
        return false;
    }
    return true;
}

}  // namespace plat
