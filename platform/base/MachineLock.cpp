#include "platform/base/MachineLock.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/Descriptor.h"
#include "platform/base/internal/Flock.h"
#include "platform/base/internal/FolderEmptying.h"
#include "platform/base/internal/HiveStore.h"

namespace plat {

namespace {

// Attempts at opening the lock file, each after putting right what stood in its place.
constexpr int kAttempts = 3;

using detail::Descriptor;

// What stands at `name` when it is not a lock file (a link, a folder, anything but a regular file)
// is removed. Lock takers that meet such an entry put it right one at a time, under the folder's
// own lock, and look again once they hold it: only one of them replaces it.
bool PutRightEntry(int folder, const std::string& name) {
    if (detail::Flock(folder, LOCK_EX) != 0)
        return false;
    bool ok = true;
    const Descriptor entry(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat judged {};
    if (entry.get() >= 0 && fstat(entry.get(), &judged) == 0) {
        if (!S_ISREG(judged.st_mode))
            ok = detail::RemoveJudgedEntry(folder, name, judged);
    } else if (errno != ENOENT) {
        ok = false;
    }
    const int error = errno;
    detail::Flock(folder, LOCK_UN);
    errno = error;
    return ok;
}

// The lock file opened, made when missing; -1 with errno set when none can be had.
int OpenLockFile(int folder, const std::string& name) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Read-only is enough for flock, so a lock file another user made can be taken as well. A
        // FIFO in its place must not hold the open up.
        Descriptor fd(
            openat(folder, name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        struct stat st {};
        if (fd.get() >= 0 && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode))
            return fd.release();
        if (fd.get() < 0 && errno != ELOOP && errno != EISDIR && errno != ENXIO && errno != EWOULDBLOCK)
            return -1;
        if (!PutRightEntry(folder, name) && errno != EAGAIN)
            return -1;
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

MachineLock::~MachineLock() {
    close(handle_);
}

MachineLockResult TakeMachineLock(const std::string& name, std::unique_ptr<MachineLock>* lock) {
    lock->reset();
    const std::string folder = FolderOf(detail::HivePath(Hive::LocalMachine));
    const Descriptor opened(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int fd = opened.get() < 0 ? -1 : OpenLockFile(opened.get(), name);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return MachineLockResult::kUnavailable;
    }
    const int error = detail::Flock(fd, LOCK_EX | LOCK_NB);
    if (error == 0) {
        *lock = std::make_unique<MachineLock>(fd);
        return MachineLockResult::kTaken;
    }
    close(fd);
    if (error == EWOULDBLOCK)
        return MachineLockResult::kHeldElsewhere;
    SetLastError(ErrorFromErrno(error));
    return MachineLockResult::kUnavailable;
}

}  // namespace plat
