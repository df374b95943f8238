// errno is mapped to Windows codes in this one place.
#include "platform/base/LastError.h"

#include <errno.h>

namespace plat {

namespace {
// One value per thread, so a failure on one thread cannot replace the code another is about to
// read.
thread_local uint32_t t_lastError = kErrorSuccess;
}

uint32_t GetLastError() {
    return t_lastError;
}
void SetLastError(uint32_t code) {
    t_lastError = code;
}

// Several errno values share a code, so the errno cannot be recovered from the result; a caller
// that must tell them apart has to keep it.
uint32_t ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        // Opening a folder for writing gives EISDIR, which counts as a refusal here.
        case EISDIR:
            return kErrorAccessDenied;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case ETXTBSY:
        case EBUSY:
            return kErrorSharingViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kErrorDiskFull;
        case EEXIST:
            return kErrorAlreadyExists;
        case EINVAL:
        case ESRCH:
            return kErrorInvalidParameter;
        case ENAMETOOLONG:
        case E2BIG:
            return kErrorFilenameExcedRange;
        case ENOTEMPTY:
            return kErrorDirNotEmpty;
        case EXDEV:
            return kErrorNotSameDevice;
        case ETIMEDOUT:
            return kErrorTimeout;
        case ELOOP:
            return kErrorCantResolveFilename;
        case EIO:
            return kErrorReadFault;
        // An unlisted value still gives a nonzero code, so only 0 maps to success.
        default:
            return kErrorGenFailure;
    }
}

// Call this straight after the failed call: another library call in between, even a cleanup close,
// may change errno.
uint32_t SetLastErrorFromErrno() {
    uint32_t code = ErrorFromErrno(errno);
    SetLastError(code);
    return code;
}

}  // namespace plat
