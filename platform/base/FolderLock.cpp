// The folder lock is flock on a descriptor of the folder (O_RDONLY | O_DIRECTORY): locks of
// different open descriptions conflict, also within one process, and the lock goes with the last
// descriptor of its description. A handed-down lock arrives as the description itself (the
// descriptor the parent passed at a fixed number), so parent and child share one lock.
#include "platform/base/FolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/Flock.h"
#include "platform/base/internal/HandedFolderLock.h"

namespace plat {
namespace {

std::mutex g_handedMutex;
int g_handed = -1;  // guarded by g_handedMutex; the handed-down descriptor until adopted

int TakeHanded() {
    std::lock_guard<std::mutex> guard(g_handedMutex);
    const int handed = g_handed;
    g_handed = -1;
    return handed;
}

bool SameFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool IsFolder(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int detail::FolderLockHandle(const FolderLock& lock) {
    return lock.handle_;
}

void detail::KeepHandedFolderLock() {
    const char* value = std::getenv(kHandedFolderLockVariable);
    if (value != nullptr && std::string(value) == std::to_string(kHandedFolderLockDescriptor) &&
        IsFolder(kHandedFolderLockDescriptor)) {
        // Ours until adopted; no child of ours inherits it.
        fcntl(kHandedFolderLockDescriptor, F_SETFD, FD_CLOEXEC);
        std::lock_guard<std::mutex> guard(g_handedMutex);
        g_handed = kHandedFolderLockDescriptor;
    }
    unsetenv(kHandedFolderLockVariable);
}

int detail::HandedFolderLockHandle() {
    std::lock_guard<std::mutex> guard(g_handedMutex);
    return g_handed;
}

FolderLock::~FolderLock() {
    close(handle_);
}

FolderLockResult TakeFolderLock(const std::string& folder, std::unique_ptr<FolderLock>* lock) {
    lock->reset();
    const int fd = open(ToNativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return FolderLockResult::kCannotOpen;
    }
    const int handed = TakeHanded();
    if (handed >= 0) {
        if (SameFile(handed, fd) && detail::Flock(handed, LOCK_EX | LOCK_NB) == 0) {
            close(fd);
            *lock = std::make_unique<FolderLock>(handed);
            return FolderLockResult::kTaken;
        }
        close(handed);  // the parent's lock of another folder: not ours to keep
    }
    const int error = detail::Flock(fd, LOCK_EX | LOCK_NB);
    if (error == 0) {
        *lock = std::make_unique<FolderLock>(fd);
        return FolderLockResult::kTaken;
    }
    close(fd);
    if (error == EWOULDBLOCK) {
        return FolderLockResult::kHeldElsewhere;
    }
    SetLastError(ErrorFromErrno(error));
    return FolderLockResult::kCannotOpen;
}

}  // namespace plat
