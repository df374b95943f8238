#include "uninstall/UninstallStrings.h"

namespace {
struct StringEntry {
    uint32_t id;
    const wchar_t* text;
};

constexpr StringEntry kStrings[] = {
    {IDS_ABOUTBOX, L"关于 WQUninstall(&A)..."},
    {IDS_INSTALL_NOT_FOUND, L"Game installation not found"},
    {IDS_PROGRAM_RUNNING, L"The program is currently running. Please close it before uninstalling."},
};
}  // namespace

std::wstring LoadUninstallString(uint32_t id) {
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id)
            return entry.text;
    }
    return std::wstring();
}
