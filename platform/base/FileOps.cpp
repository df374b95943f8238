// Copy, move and delete with the Windows refusals the callers rely on: a read-only file is neither
// deleted nor overwritten, a running program file is neither deleted nor replaced. Root would be
// allowed both by the kernel, so the layer checks itself. A copy is written beside its target and
// renamed over it, so an existing target is never lost half-way.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/internal/CopyContent.h"
#include "platform/base/internal/PathErrors.h"
#include "platform/base/internal/ProgramMode.h"

namespace plat {

bool detail::WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// copy_file_range first, plain reads and writes where it is refused.
bool detail::CopyContent(int in, int out) {
    for (;;) {
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        break;
    }
    static constexpr size_t kBuffer = 1 << 16;
    std::string buffer(kBuffer, '\0');
    for (;;) {
        ssize_t n = read(in, buffer.data(), kBuffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!detail::WriteAll(out, buffer.data(), static_cast<size_t>(n)))
            return false;
    }
}

namespace {
bool IsExecutableFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// Whether an existing target may be replaced (or deleted); sets the last error when not.
bool MayReplace(const std::string& native, const struct stat& st, uint32_t runningError) {
    if (S_ISDIR(st.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (IsExecutableFile(st) && IsProgramFileRunning(native)) {
        SetLastError(runningError);
        return false;
    }
    return true;
}

// Copies `source` to a new file beside `target` and renames it over the target. Keeps the mode
// (so read-only travels with the copy, as on Windows) and the modification time.
bool CopyByRename(const std::string& source, const std::string& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        detail::SetPathError(errno, source);
        return false;
    }
    struct stat st {};
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        SetLastError(kErrorAccessDenied);
        close(in);
        return false;
    }
    std::string temporary = target + ".velmora-copy-XXXXXX";
    int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        detail::SetPathError(errno, target);
        close(in);
        return false;
    }
    bool ok = detail::CopyContent(in, out);
    int err = errno;
    if (ok) {
        timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        ok = fchmod(out, detail::ProgramModeOf(out, st.st_mode & 07777)) == 0;
        err = errno;
    }
    if (close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    close(in);
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        detail::SetPathError(err, target);
    }
    return ok;
}
}  // namespace

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
    std::string from = ToNativePath(source);
    std::string to = ToNativePath(target);
    struct stat st {};
    if (!detail::StatPath(from, &st))
        return false;
    struct stat existing {};
    if (lstat(to.c_str(), &existing) == 0) {
        if (failIfExists) {
            SetLastError(kErrorFileExists);
            return false;
        }
        if (!MayReplace(to, existing, kErrorSharingViolation))
            return false;
    }
    return CopyByRename(from, to);
}

bool MoveFile(const std::string& source, const std::string& target, bool replaceExisting) {
    std::string from = ToNativePath(source);
    std::string to = ToNativePath(target);
    struct stat st {};
    if (!detail::LstatPath(from, &st))
        return false;
    struct stat existing {};
    if (lstat(to.c_str(), &existing) == 0 &&
        !(existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)) {
        if (!replaceExisting) {
            SetLastError(kErrorAlreadyExists);
            return false;
        }
        if (S_ISDIR(st.st_mode) || !MayReplace(to, existing, kErrorAccessDenied)) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
    }
    if (rename(from.c_str(), to.c_str()) == 0) {
        if (S_ISREG(st.st_mode))
            detail::ApplyProgramMode(to.c_str());  // best effort: the move itself is done
        return true;
    }
    if (errno == EXDEV && S_ISREG(st.st_mode)) {
        // Another file system: copy, then remove the source, as MoveFile does across volumes.
        if (!CopyByRename(from, to))
            return false;
        if (unlink(from.c_str()) != 0) {
            detail::SetPathError(errno, from);
            return false;
        }
        return true;
    }
    detail::SetPathError(errno, to);
    return false;
}

bool DeleteFile(const std::string& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (!detail::LstatPath(native, &st))
        return false;
    if (!MayReplace(native, st, kErrorAccessDenied))
        return false;
    if (unlink(native.c_str()) != 0) {
        detail::SetPathError(errno, native);
        return false;
    }
    return true;
}

FILE* OpenFile(const std::string& path, const char* mode) {
    if (mode == nullptr || *mode == '\0') {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    std::string native = ToNativePath(path);
    std::string flags = mode;
    const bool writing = flags.find_first_of("wa+") != std::string::npos;
    if (writing && detail::IsReadOnlyFile(native)) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    struct stat st {};
    if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    flags += 'e';  // never inherited by a child process
    FILE* file = fopen(native.c_str(), flags.c_str());
    if (file == nullptr)
        detail::SetPathError(errno, native);
    return file;
}

}  // namespace plat
