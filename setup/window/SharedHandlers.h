#pragma once
// Message handlers that both installer windows use, each taking the window it acts on.
#include <cstdint>
#include <string>

#include "platform/ui/Window.h"

// WM_NCHITTEST: every point the controls leave free is the caption, so the window is dragged
// from anywhere.
plat::LRESULT OnNcHitTest(plat::HWND window);
// WM_CTLCOLORSTATIC: the null brush for every control, so nothing is filled under a label.
plat::LRESULT OnCtlColor(plat::HWND window);
// A command from control `id` of `window`: when that control is a label named "url" (in any
// letter case), its URL is opened in the default browser. Other controls do nothing.
void OnLinkCommand(plat::HWND window, uint32_t id);
// Opens a URL with the desktop's default handler; false when it could not be started.
bool OpenUrlText(const std::wstring& url);
