#pragma once
// What the uninstaller's windows share of their look: the face of every text and the program's
// icon.
#include <cstdint>

inline constexpr wchar_t kUninstallFace[] = L"微软雅黑";
// The program's icon resource: the window's icons and the About box's picture.
inline constexpr uint32_t kProgramIconId = 128;
