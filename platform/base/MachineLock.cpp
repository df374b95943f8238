#include "platform/base/MachineLock.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/Flock.h"
#include "platform/base/internal/HiveStore.h"

namespace plat {

MachineLock::~MachineLock() {
    close(handle_);
}

MachineLockResult TakeMachineLock(const std::string& name, std::unique_ptr<MachineLock>* lock) {
    lock->reset();
    // Read-only is enough for flock, so a lock file another user made can be taken as well.
    const std::string file = FolderOf(detail::HivePath(Hive::LocalMachine)) + "/" + name;
    const int fd = open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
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
