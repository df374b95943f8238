#pragma once
// Whether the screen itself (the root window, what a user sees) shows a top-level window as the
// window painted itself off screen. A window's own image or backing store can hold the right
// pixels while the screen shows something else, so gui tests of what a window looks like compare
// the root window's pixels with the window's image: read directly, and dumped by xwd as
// screenshot tools read it (a window of another visual than the screen's read as black there).
#include <functional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Region.h"

namespace velmora::test {

// Enough of a window's pixels to say the screen shows it: a button under the pointer may show its
// hover picture, but an unpainted or black window is far below.
inline constexpr double kMostPixels = 0.95;

// The share (0 to 1) of the pixels inside `shape` (the whole image when the shape is empty) where
// `screen`, taken of the window's place, equals `painted`.
double ShareEqual(const plat::Image& screen, const plat::Image& painted, const plat::Region& shape);

// For a window of the calling thread, whose thread keeps dispatching its messages (a modal run):
// compares the screen at the window's place with the window's own image every 50 ms, after the
// thread's pending paints, until at least kMostPixels are equal or `seconds` have passed; then
// calls `done` on that thread with the last share. Below kMostPixels the screen and the image are
// saved into the test folder as `name`-screen.png and `name`-painted.png.
void WhenShownAsPainted(plat::HWND window, const std::string& name, int seconds,
                        std::function<void(double share)> done);

// How the screen showed a program's main window and a box over it: the shares of equal pixels.
struct BoxOverWindow {
    double window = 0;  // the main window, before the box opened
    double box = 0;     // the box, once it had shown
};
// Runs `runMain`, which runs a program's main window modally on the calling thread. Once the
// screen shows that window, `openBox` (called on its thread) makes it open a box, on any thread;
// once the screen shows the box, or after 20 s, the box and then the main window are ended with
// IDCANCEL (the main window also when no box opened within 30 s). Pictures of a window not shown
// as painted are saved as `name`-window-* and `name`-box-*.
BoxOverWindow ShowBoxOverWindow(const std::function<void()>& runMain,
                                const std::function<void(plat::HWND main)>& openBox, const std::string& name);

}  // namespace velmora::test
