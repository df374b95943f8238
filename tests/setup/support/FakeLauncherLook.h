#pragma once
// Where and in which colour the stand-in launcher shows its window (FakeLauncher.cpp).
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace velmora::test {

inline constexpr plat::Rect kFakeLauncherRect{200, 150, 600, 450};
inline constexpr plat::COLORREF kFakeLauncherColour = 0x2080E0;

}  // namespace velmora::test
