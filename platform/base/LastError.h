#pragma once
// The calling thread's last-error value, with the Windows codes the Parts log. Every `plat`
// call that fails sets it; calls that succeed leave it as it was unless they say otherwise.
#include <cstdint>

namespace plat {

enum : uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorWriteFault = 29,
    kErrorReadFault = 30,
    kErrorSharingViolation = 32,  // a running program file, or a file in use
    kErrorHandleDiskFull = 39,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorDirNotEmpty = 145,
    kErrorAlreadyExists = 183,
    kErrorFilenameExcedRange = 206,
    kErrorMoreData = 234,
    kErrorNoMoreItems = 259,
    kErrorTimeout = 1460,
    kErrorInvalidWindowHandle = 1400,
};

uint32_t GetLastError();
void SetLastError(uint32_t code);

// The Windows code for an errno value (ENOENT gives 2, EACCES and EPERM give 5, ...).
uint32_t ErrorFromErrno(int err);

// Sets the last error from errno and returns it; for use inside the layer.
uint32_t SetLastErrorFromErrno();

}  // namespace plat
