#pragma once
// The commands of the installer's two windows that their skin leaves to them: what counts as a
// click, and the opening of a link label's page.
#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

// Whether a WM_COMMAND is a click (BN_CLICKED, STN_CLICKED), the only notification that the
// dialogs' command ranges take; a label's double-click notification, for one, is no command.
inline bool IsClickCommand(plat::WPARAM wParam) {
    return plat::HIWORD(wParam) == plat::BN_CLICKED;
}

// A command from control `id` of `window`: when that control is a label named "url" (in any
// letter case), its URL is opened in the default browser. Other controls do nothing.
void OnLinkCommand(plat::HWND window, uint32_t id);
// Opens a URL with the desktop's default handler; false when it could not be started.
bool OpenUrlText(const std::wstring& url);
