#pragma once
// What the uninstaller's windows share: the face of every text and the centring of a window
// over its owner, or over the screen when there is no owner to be seen.
#include <cstdint>

#include "platform/ui/Window.h"

inline constexpr wchar_t kUninstallFace[] = L"微软雅黑";
// The program's icon resource: the window's icons and the About box's picture.
inline constexpr uint32_t kProgramIconId = 128;

// Places the window in the middle of `area` (screen pixels).
void CenterWindowIn(plat::HWND window, const plat::Rect& area);
