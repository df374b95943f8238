#include "uninstall/UninstallStrings.h"

#include "platform/base/Resources.h"

std::wstring LoadUninstallString(uint32_t id) {
    std::wstring text;
    plat::LoadString(id, text);
    return text;
}
