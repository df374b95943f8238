#pragma once
// The calling thread's last-error value, with the Windows codes the programs log. Every `plat`
// call that fails sets it; calls that succeed leave it as it was unless they say otherwise.
#include <cstdint>

namespace plat {

// Plain constants (not an enum) so that they mix with other integers in expressions.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;  // a running program file, or a file in use
inline constexpr uint32_t kErrorHandleDiskFull = 39;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorBadPathname = 161;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameExcedRange = 206;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorNoMoreItems = 259;
inline constexpr uint32_t kErrorStillActive =
    259;  // the exit code of a process or thread that is still running
inline constexpr uint32_t kErrorDirectory =
    267;  // a folder name was expected (or a folder was given for a file)
inline constexpr uint32_t kErrorTooManyPosts = 298;  // a semaphore released past its maximum
inline constexpr uint32_t kErrorBadDatabase = 1009;  // a registry hive that is not a database
inline constexpr uint32_t kErrorKeyDeleted = 1018;   // the open key was deleted meanwhile
inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;
inline constexpr uint32_t kErrorResourceNameNotFound = 1814;  // no resource of that type and id
inline constexpr uint32_t kErrorTimeout = 1460;
inline constexpr uint32_t kErrorCantResolveFilename = 1921;  // a loop of symbolic links

uint32_t GetLastError();
void SetLastError(uint32_t code);

// The Windows code for an errno value (ENOENT gives 2, EACCES and EPERM give 5, ...).
uint32_t ErrorFromErrno(int err);

// Sets the last error from errno and returns it; for use inside the layer.
uint32_t SetLastErrorFromErrno();

}  // namespace plat
