/*
 * Loads the uninstaller's texts and words its failures. UninstallFailure takes a sentence from the
 * string table and puts the text that ReasonFor finds for the error code in place of the first
 * "%s".
 */
#include "uninstall/UninstallStrings.h"

#include "platform/base/LastError.h"
#include "platform/base/Resources.h"

namespace {
// What stopped the removal, as the user reads it after the step that failed.
struct Reason {
    uint32_t error;
    const wchar_t* text;
};
constexpr Reason kReasons[] = {
    {plat::kErrorAccessDenied, L"access is denied: the folder or its disk is read-only or closed to you"},
    {plat::kErrorFileNotFound, L"its folder is missing"},
    {plat::kErrorPathNotFound, L"its folder is missing"},
    {plat::kErrorDiskFull, L"the disk is full"},
    {plat::kErrorHandleDiskFull, L"the disk is full"},
    {plat::kErrorSharingViolation, L"another program holds it"},
    {plat::kErrorBadDatabase, L"the settings store is damaged"},
    {plat::kErrorCantResolveFilename, L"a link stands in its place"},
};

// The first matching row wins; a code without a row is shown as a number, so 87 gives "error 87".
std::wstring ReasonFor(uint32_t error) {
    for (const Reason& reason : kReasons) {
        if (reason.error == error)
            return reason.text;
    }
    return L"error " + std::to_wstring(error);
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
    // A plain replacement, so other percent signs stay as they are. A string without "%s", or a
    // missing one, comes back unchanged and the reason is not shown.
    if (at != std::wstring::npos)
        text.replace(at, 2, ReasonFor(error));
    return text;
}
