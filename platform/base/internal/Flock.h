#pragma once
// Inside the layer only: flock, called again when a signal cut it short.
#include <errno.h>
#include <sys/file.h>

namespace plat::detail {

// 0 when `operation` (LOCK_EX or LOCK_SH, with LOCK_NB not to wait) is granted on `fd`; else the
// errno (EWOULDBLOCK when LOCK_NB was given and another holder has the lock).
inline int Flock(int fd, int operation) {
    while (flock(fd, operation) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace plat::detail
