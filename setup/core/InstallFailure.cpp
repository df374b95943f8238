/*
 * Turns error codes and folder refusals into the sentence and path shown to the user. One switch
 * holds the shared wording for error codes; the other functions wrap its result in a full sentence
 * or replace it where the situation needs different words. Nothing here reads the last error, so
 * callers must capture the code before other calls change it.
 */
#include "setup/core/InstallFailure.h"

#include "platform/base/LastError.h"

namespace {

constexpr uint32_t kErrorBadExeFormat = 193;

}  // namespace

// Returns a fragment without a capital or full stop, because callers put it after a colon and add
// the stop: a full disk becomes "Could not install: the disk is full." An unlisted code such as
// 1234 gives "error 1234".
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

InstallFailure DescribeFolderRefusal(FolderRefusal refusal, const std::wstring& folder) {
    switch (refusal) {
        case FolderRefusal::kOtherFiles:
            return {L"The installation folder holds other files. Choose an empty or a new folder.", folder};
        case FolderRefusal::kOtherSetup:
            return {L"Could not install: another setup is installing into this folder.", folder};
        case FolderRefusal::kMoved:
            return {L"Could not install: the folder was moved or replaced while setup ran.", folder};
        case FolderRefusal::kMounted:
            return {L"Could not install: another volume was mounted on the folder while setup ran.", folder};
        case FolderRefusal::kLinked:
            break;
    }
    // A linked folder leaves the switch and borrows the shared wording for an unresolvable name,
    // so both routes to this problem read the same.
    return DescribeInstallFailure(folder, plat::kErrorCantResolveFilename);
}

InstallFailure DescribeLauncherStartFailure(const std::wstring& launcher, uint32_t error) {
    std::wstring reason;
    // These codes mean something else when starting a program than when writing a file: the shared
    // access text speaks of a read-only disk, and 193 would show only as "error 193".
    switch (error) {
        case plat::kErrorAccessDenied:
            reason = L"it may not be run (the disk does not allow programs, or the file is no program)";
            break;
        case kErrorBadExeFormat:
            reason = L"the file is not a program for this system";
            break;
        default:
            reason = InstallErrorReason(error);
            break;
    }
    return {L"The launcher could not be started: " + reason + L".", launcher};
}
