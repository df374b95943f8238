#include "setup/core/InstallFailure.h"

#include "platform/base/LastError.h"

std::wstring InstallErrorReason(uint32_t error) {
    switch (error) {
        case plat::kErrorFileNotFound:
        case plat::kErrorPathNotFound:
            return L"the file or its folder cannot be found";
        case plat::kErrorAccessDenied:
            return L"access is denied (the file or the disk is read-only)";
        case plat::kErrorSharingViolation:
            return L"the file is in use by another program";
        case plat::kErrorHandleDiskFull:
        case plat::kErrorDiskFull:
            return L"the disk is full";
        case plat::kErrorFileExists:
        case plat::kErrorAlreadyExists:
            return L"another file is in the way";
        case plat::kErrorFilenameExcedRange:
            return L"the path is too long";
        case plat::kErrorDirectory:
            return L"a folder is in the way";
        case plat::kErrorResourceNameNotFound:
            return L"the installer is damaged (the file is missing from it)";
        case plat::kErrorCantResolveFilename:
            return L"a folder on its way is a link";
        case plat::kErrorNotSameDevice:
            return L"another volume is mounted on a folder on its way";
        default:
            return L"error " + std::to_wstring(error);
    }
}

InstallFailure DescribeInstallFailure(const std::wstring& file, uint32_t error) {
    return {L"Could not install: " + InstallErrorReason(error) + L".", file};
}
