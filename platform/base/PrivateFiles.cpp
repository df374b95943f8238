/*
 * Makes a folder only its owner can use, and copies a file into a new owner-only file. The two
 * functions share no state; the folder has to exist before a copy into it, since the copy creates
 * the file alone.
 */
#include "platform/base/PrivateFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/CopyContent.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

bool CreatePrivateFolder(const std::string& path) {
    const std::string native = ToNativePath(path);
    // An existing entry is no failure yet: the lstat check below judges new and old folders alike.
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) {
        detail::SetPathError(errno, native);
        return false;
    }
    struct stat st {};
    // A mode of 0750 leaves 0050 under the mask 0077 and is refused.
    if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0077) != 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

bool CopyFileExclusive(const std::string& source, const std::string& target) {
    const std::string from = ToNativePath(source);
    const std::string to = ToNativePath(target);
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        detail::SetPathError(errno, from);
        return false;
    }
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (out < 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        close(in);
        if (err == EEXIST) {
            SetLastError(kErrorFileExists);
        } else {
            detail::SetPathError(err, to);
        }
        return false;
    }
    // The umask can strip bits from the mode given to open; fchmod sets exactly 0700.
    bool ok = detail::CopyContent(in, out) && fchmod(out, 0700) == 0;
    int err = errno;
    // A write error may surface only at close; an earlier error keeps precedence.
    if (close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    close(in);
    if (!ok) {
        // Reached only after O_EXCL made the file here, so an entry that was there before is not
        // removed.
        unlink(to.c_str());
        detail::SetPathError(err, to);
    }
    return ok;
}

}  // namespace plat
