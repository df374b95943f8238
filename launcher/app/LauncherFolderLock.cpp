#include "launcher/app/LauncherFolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "platform/base/Files.h"

namespace {

constexpr const char* kLockFile = "Launch.lock";
constexpr uint32_t kRetryMilliseconds = 100;
constexpr int kRetries = 100;

// The locks this process holds, by folder; never closed (the lock lasts as long as the process).
std::map<std::string, int>& HeldLocks() {
    static auto* held = new std::map<std::string, int>();
    return *held;
}

// The lock file, opened without following a link and never handed to a child.
int OpenLockFile() {
    return open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

constexpr int kHeldElsewhere = -1;
constexpr int kNoLockFile = -2;

// Takes the lock on a fresh descriptor: the descriptor, kHeldElsewhere or kNoLockFile.
int TryLock() {
    const int fd = OpenLockFile();
    if (fd < 0) {
        return kNoLockFile;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return kHeldElsewhere;
    }
    return fd;
}

}  // namespace

bool IsLauncherFolderLocked() {
    if (HeldLocks().count(plat::GetCurrentFolder()) != 0) {
        return false;  // ours
    }
    const int fd = OpenLockFile();
    if (fd < 0) {
        return false;  // nothing can hold a lock on a file that cannot be opened
    }
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);  // a probe only: the starter never holds the lock
    return held;
}

bool HoldLauncherFolderLock(const SleepFunction& sleep) {
    const std::string folder = plat::GetCurrentFolder();
    if (HeldLocks().count(folder) != 0) {
        return true;
    }
    for (int attempt = 0; attempt <= kRetries; ++attempt) {
        if (attempt > 0) {
            sleep(kRetryMilliseconds);
        }
        const int fd = TryLock();
        if (fd == kNoLockFile) {
            // A folder we cannot write to: no other launcher can hold it either.
            WriteLog("FILE=%s,LINE=%d ,%s cannot be opened (errno %d); the window runs without it", __FILE__,
                     __LINE__, kLockFile, errno);
            return true;
        }
        if (fd >= 0) {
            HeldLocks()[folder] = fd;
            return true;
        }
    }
    return false;
}
