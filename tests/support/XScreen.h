#pragma once
// Looking at and acting on the real X screen in gui tests (run under xvfb-run): a screenshot of
// the root window, one pixel of it, and pointer moves and clicks through `xdotool`. Without a
// display every call fails (null image, CLR_INVALID, false).
#include <string>

#include "platform/ui/Image.h"

namespace velmora::test {

// The whole screen as it is shown now (what the X server composed, not what a window painted).
plat::Image CaptureScreen();
// Saves CaptureScreen() as a PNG file (for a failing test to keep); false when it could not.
bool SaveScreenPng(const std::string& path);
// The colour of one screen pixel; CLR_INVALID outside the screen.
plat::COLORREF ScreenPixel(int x, int y);

// The pointer to (x, y) of the screen; a press and release of `button` (1 left, 3 right) there.
// Each waits for xdotool to finish; true when it succeeded.
bool MovePointer(int x, int y);
bool ClickAt(int x, int y, int button = 1);

}  // namespace velmora::test
