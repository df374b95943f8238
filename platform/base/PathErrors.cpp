/*
 * Turns failed path lookups into last-error codes, with stat wrappers that record the failure
 * themselves.
 */
#include "platform/base/internal/PathErrors.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"

namespace plat::detail {

uint32_t SetPathError(int err, const std::string& nativePath) {
    uint32_t code = ErrorFromErrno(err);
    // ENOENT does not tell which part is missing, so the parent decides: for /a/b/c, code 2 if
    // /a/b is a folder, otherwise 3. A bare name has no parent to check and keeps 2.
    if (err == ENOENT) {
        std::string folder = FolderOf(nativePath);
        struct stat st {};
        if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            code = kErrorPathNotFound;
        }
    }
    SetLastError(code);
    return code;
}

bool StatPath(const std::string& nativePath, struct stat* st) {
    if (stat(nativePath.c_str(), st) == 0)
        return true;
    SetPathError(errno, nativePath);
    return false;
}

bool LstatPath(const std::string& nativePath, struct stat* st) {
    if (lstat(nativePath.c_str(), st) == 0)
        return true;
    SetPathError(errno, nativePath);
    return false;
}

// False for links and for failed lookups, which leave the last error alone.
bool IsReadOnlyFile(const std::string& nativePath) {
    struct stat st {};
    return lstat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace plat::detail
