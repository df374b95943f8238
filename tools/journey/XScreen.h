#pragma once
// The X display as the journey sees it from outside the programs: their visible top-level windows
// (found by the process that owns them), pictures of screen areas as PNG files, and mouse clicks
// through xdotool, as a user would make them. Single-threaded.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace velmora::tools {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ScreenWindow {
    unsigned long id = 0;
    int pid = 0;  // from _NET_WM_PID; 0 when the window does not say
    ScreenRect rect;
};

class XScreen {
public:
    XScreen() = default;
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // Connects to $DISPLAY; false when there is none.
    bool Open();
    // The visible top-level windows, bottom first.
    std::vector<ScreenWindow> VisibleWindows();
    // Writes the screen area (clipped to the screen) as a PNG file.
    bool Capture(const ScreenRect& area, const std::string& pngPath);
    // The screen area's pixels (clipped to the screen), row by row as 0xRRGGBB; empty when there
    // is nothing to see.
    std::vector<uint32_t> Pixels(const ScreenRect& area);
    ScreenRect Bounds();

    // Moves the pointer to the screen point and clicks the left button; with `slow`, the pointer
    // rests there first so that a watcher sees where it clicks.
    static bool Click(int x, int y, bool slow);

private:
    Display* display_ = nullptr;
};

// Writes a copy of the PNG file scaled to `width` pixels (height in proportion), for galleries.
bool WriteThumbnail(const std::string& pngPath, const std::string& thumbnailPath, int width);

}  // namespace velmora::tools
