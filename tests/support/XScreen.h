#pragma once
// Looking at and acting on the real X screen in gui tests (each on an Xvfb of its own): a
// screenshot of the root window, one pixel of it, and pointer moves and clicks through `xdotool`.
// Without a display every call fails (null image, CLR_INVALID, false).
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace velmora::test {

// The whole screen as it is shown now (what the X server composed, not what a window painted).
plat::Image CaptureScreen();
// The part of it at `area` (screen pixels); the null image when that is not all on the screen.
plat::Image CaptureScreenArea(const plat::Rect& area);
// The part at `area` as a screenshot tool reads it: the root window dumped by `xwd -root`, which
// reads windows of another visual than the screen's default one window by window. The null image
// when xwd fails or the area is not all on the screen.
plat::Image CaptureScreenAreaWithXwd(const plat::Rect& area);
// Saves CaptureScreen() as a PNG file (for a failing test to keep); false when it could not.
bool SaveScreenPng(const std::string& path);
// The colour of one screen pixel; CLR_INVALID outside the screen.
plat::COLORREF ScreenPixel(int x, int y);

// What the X server holds of each top-level window a program mapped (without a window manager
// they are the root window's children): its title and what it tells a window manager.
struct ScreenWindow {
    unsigned long id = 0;
    std::string title;               // _NET_WM_NAME
    int largestIconWidth = 0;        // of the pictures in _NET_WM_ICON; 0 without icon
    unsigned long transientFor = 0;  // WM_TRANSIENT_FOR: the window it is kept above
    bool keptAbove = false;          // _NET_WM_STATE holds _NET_WM_STATE_ABOVE
};
std::vector<ScreenWindow> MappedTopLevelWindows();

// The pointer to (x, y) of the screen; a press and release of `button` (1 left, 3 right) there.
// Each waits for xdotool to finish; true when it succeeded.
bool MovePointer(int x, int y);
bool ClickAt(int x, int y, int button = 1);

}  // namespace velmora::test
