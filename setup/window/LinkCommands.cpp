/*
 * Turns a click on a link label into an opened page: the control id is resolved to a label object,
 * whose name decides whether its URL goes to the desktop.
 */
#include "setup/window/LinkCommands.h"

#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "skin/CWQSkinText.h"

namespace {

bool IsUrlName(const std::wstring& name) {
    return plat::EqualsIgnoreCaseAscii(plat::WideToUtf8(name), "url");
}

}  // namespace

bool OpenUrlText(const std::wstring& url) {
    return plat::OpenUrl(plat::WideToUtf8(url));
}

void OnLinkCommand(plat::HWND window, uint32_t id) {
    // A control of another kind gives a null label here and is ignored.
    const CWQSkinText* label = CWQSkinText::FromHandle(plat::GetDlgItem(window, id));
    if (label != nullptr && IsUrlName(label->GetName())) {
        OpenUrlText(label->GetUrl());
    }
}
