#pragma once
// Inside the layer only: an flock that never waits for another holder, taken again when a signal
// cut the call short.
#include <errno.h>
#include <sys/file.h>

namespace plat::detail {

// 0 when `operation` (LOCK_EX or LOCK_SH) is granted on `fd` at once; else the errno
// (EWOULDBLOCK while another holder has the lock).
inline int FlockNow(int fd, int operation) {
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace plat::detail
