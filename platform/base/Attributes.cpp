// Windows attributes from the file's mode: read-only is the missing owner write bit, hidden is a
// leading dot. A symbolic link is reported as a link only, so a walker never enters it.
#include <errno.h>
#include <sys/stat.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/internal/FileAttributesOf.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

// Works on a stat result taken without following links; after following one, the link branch could
// not match. The name must be the last path component, since only its first character is tested. A
// file ".profile" with mode 0444 gives archive, read-only and hidden together.
uint32_t detail::AttributesOf(const struct stat& st, const std::string& name) {
    uint32_t attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes = kAttributeReparsePoint;
    } else if (S_ISDIR(st.st_mode)) {
        attributes = kAttributeDirectory;
    } else {
        attributes = kAttributeArchive;
        if ((st.st_mode & S_IWUSR) == 0)
            attributes |= kAttributeReadOnly;
    }
    // The entries "." and ".." start with a dot too but stand for folders, so they are not hidden.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attributes |= kAttributeHidden;
    return attributes;
}

uint32_t GetFileAttributes(const std::string& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (!detail::LstatPath(native, &st))
        return kInvalidFileAttributes;
    return detail::AttributesOf(st, FileNameOf(native));
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (!detail::LstatPath(native, &st))
        return false;
    // Links stop here as well because chmod follows them and would change the target's mode
    // instead.
    if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))
        return true;  // read-only applies to files only
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, while clearing it gives back the owner's
    // alone: 0664 becomes 0444, then 0644. The other permission bits stay as they were.
    mode = (attributes & kAttributeReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (chmod(native.c_str(), mode) != 0) {
        detail::SetPathError(errno, native);
        return false;
    }
    return true;
}

bool PathExists(const std::string& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    // The second lookup makes a link whose target is gone count as existing. When both fail, errno
    // comes from lstat.
    if (stat(native.c_str(), &st) == 0 || lstat(native.c_str(), &st) == 0)
        return true;
    detail::SetPathError(errno, native);
    return false;
}

bool IsDirectory(const std::string& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (!detail::StatPath(native, &st))
        return false;
    return S_ISDIR(st.st_mode);
}

int64_t GetFileSize(const std::string& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (!detail::StatPath(native, &st))
        return -1;
    // A directory's st_size is not a content length, so it is refused. An empty file gives 0,
    // which stays distinct from the -1 of a failure.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

}  // namespace plat
