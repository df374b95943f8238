/*
 * Answers hit tests and label colour requests with fixed results, whatever the window, and opens
 * the page of a clicked link label after checking its name.
 */
#include "setup/window/SharedHandlers.h"

#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "platform/ui/Drawing.h"
#include "setup/controls/CWQSkinText.h"

namespace {

bool IsUrlName(const std::wstring& name) {
    return plat::EqualsIgnoreCaseAscii(plat::WideToUtf8(name), "url");
}

}  // namespace

plat::LRESULT OnNcHitTest(plat::HWND) {
    // The system takes a press on a caption as the start of a window move.
    return plat::HTCAPTION;
}

plat::LRESULT OnCtlColor(plat::HWND) {
    static const plat::Brush* const kNullBrush = new plat::Brush();  // the stock object: never freed
    return plat::ToResult(kNullBrush);
}

bool OpenUrlText(const std::wstring& url) {
    return plat::OpenUrl(plat::WideToUtf8(url));
}

void OnLinkCommand(plat::HWND window, uint32_t id) {
    const CWQSkinText* label = CWQSkinText::FromHandle(plat::GetDlgItem(window, id));
    if (label != nullptr && IsUrlName(label->GetName())) {
        OpenUrlText(label->GetUrl());
    }
}
