// Execute bits from content: files the suite installs, patches, repairs or downloads are put in
// place by copies and renames, and the programs among them must stay startable.
#include "platform/base/internal/ProgramMode.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

namespace {
bool StartsLikeProgram(int fd) {
    char head[4] = {};
    ssize_t n = 0;
    do {
        n = pread(fd, head, sizeof head, 0);
    } while (n < 0 && errno == EINTR);
    if (n >= 4 && std::memcmp(head,
                              "\x7f"
                              "ELF",
                              4) == 0)
        return true;
    return n >= 2 && head[0] == '#' && head[1] == '!';
}
}  // namespace

mode_t detail::ProgramModeOf(int fd, mode_t mode) {
    const mode_t plain = mode & ~static_cast<mode_t>(0111);
    return StartsLikeProgram(fd) ? plain | ((mode & 0444) >> 2) : plain;
}

bool detail::ApplyProgramMode(const char* nativePath) {
    int fd = open(nativePath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return true;  // a link: its target is not ours to change
        SetPathError(errno, nativePath);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    int err = errno;
    if (ok && S_ISREG(st.st_mode)) {
        const mode_t mode = ProgramModeOf(fd, st.st_mode & 07777);
        if (mode != (st.st_mode & 07777)) {
            ok = fchmod(fd, mode) == 0;
            err = errno;
        }
    }
    close(fd);
    if (!ok)
        SetPathError(err, nativePath);
    return ok;
}

bool SetProgramMode(const std::string& path) {
    return detail::ApplyProgramMode(ToNativePath(path).c_str());
}

}  // namespace plat
