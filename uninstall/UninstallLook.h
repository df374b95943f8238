#pragma once
// What the uninstaller's windows share: the face of every text and the centring of a window
// over its owner, or over the screen when there is no owner to be seen.
#include "platform/ui/Window.h"

inline constexpr wchar_t kUninstallFace[] = L"微软雅黑";
// The layer does not tell the screen's size to windows without a display.
inline constexpr plat::Rect kDefaultWorkArea{0, 0, 1920, 1080};

// Places the window in the middle of `area` (screen pixels).
void CenterWindowIn(plat::HWND window, const plat::Rect& area);
