/*
 * Keeps the key name in a function-local static that starts as UNINSTALL_GUID on first use.
 */
#include "uninstall/UninstallKey.h"

namespace {
std::wstring& KeyName() {
    static std::wstring name = UNINSTALL_GUID;
    return name;
}
}  // namespace

void SetUninstallKeyName(const std::wstring& name) {
    KeyName() = name;
}

const std::wstring& GetUninstallKeyName() {
    return KeyName();
}
