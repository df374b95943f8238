// The folder lock is flock on a descriptor of the folder (O_RDONLY | O_DIRECTORY): locks of
// different open descriptions conflict, also within one process, and the lock goes with the last
// descriptor of its description. A handed-down lock arrives as the description itself (the
// descriptor the parent passed at a fixed number), so parent and child share one lock.
//
// The mark that a holder is at work is a shared open-file-description lock (F_OFD_SETLK, a read
// lock on byte 0) on a further open of the folder that each holder makes for itself and hands to
// nobody. Such locks are independent of flock, go with their own description alone (no other
// close in the process drops them, unlike a classic fcntl lock), and F_OFD_GETLK from any other
// description sees whether one stands. A read lock needs only a read-only open, so this too works
// in a read-only folder.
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

struct flock MarkRange(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

// A new description of the folder that `fd` is open on, with the mark set; -1 when the mark could
// not be made (a file system that takes no such locks fails F_OFD_GETLK too, and there every
// holder looks at work).
int MakeMark(int fd) {
    const int mark = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mark < 0) {
        return -1;
    }
    struct flock range = MarkRange(F_RDLCK);
    if (fcntl(mark, F_OFD_SETLK, &range) != 0) {
        close(mark);
        return -1;
    }
    return mark;
}

// Whether a holder's mark stands on the folder `fd` is open on; true when that cannot be told.
bool AnyMarkStands(int fd) {
    struct flock range = MarkRange(F_WRLCK);
    return fcntl(fd, F_OFD_GETLK, &range) != 0 || range.l_type != F_UNLCK;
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
    MarkEnding();
    close(handle_);
}

void FolderLock::MarkEnding() {
    const int mark = mark_.exchange(-1);
    if (mark >= 0) {
        close(mark);
    }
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
            *lock = std::make_unique<FolderLock>(handed, MakeMark(handed));
            return FolderLockResult::kTaken;
        }
        close(handed);  // the parent's lock of another folder: not ours to keep
    }
    const int error = detail::Flock(fd, LOCK_EX | LOCK_NB);
    if (error == 0) {
        *lock = std::make_unique<FolderLock>(fd, MakeMark(fd));
        return FolderLockResult::kTaken;
    }
    if (error == EWOULDBLOCK) {
        // A holder takes the lock before it sets its mark: one seen in between looks ending, and
        // the caller that waits for it looks again.
        const bool atWork = AnyMarkStands(fd);
        close(fd);
        return atWork ? FolderLockResult::kHeldElsewhere : FolderLockResult::kHeldByEnding;
    }
    close(fd);
    SetLastError(ErrorFromErrno(error));
    return FolderLockResult::kCannotOpen;
}

}  // namespace plat
