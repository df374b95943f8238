#include "uninstall/UninstallStrings.h"

#include "platform/base/LastError.h"
#include "platform/base/Resources.h"

namespace {
std::wstring Reason(uint32_t error) {
    switch (error) {
        case plat::kErrorAccessDenied:
            return L"access is denied: the folder or the disk is read-only";
        case plat::kErrorFileNotFound:
        case plat::kErrorPathNotFound:
            return L"its folder is missing";
        case plat::kErrorDiskFull:
        case plat::kErrorHandleDiskFull:
            return L"the disk is full";
        case plat::kErrorSharingViolation:
            return L"another program holds it";
        case plat::kErrorBadDatabase:
            return L"the settings store is damaged";
        case plat::kErrorCantResolveFilename:
            return L"a link stands in its place";
        default:
            return L"error " + std::to_wstring(error);
    }
}
}  // namespace

std::wstring LoadUninstallString(uint32_t id) {
    std::wstring text;
    plat::LoadString(id, text);
    return text;
}

std::wstring UninstallFailure(uint32_t id, uint32_t error) {
    std::wstring text = LoadUninstallString(id);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, Reason(error));
    return text;
}
