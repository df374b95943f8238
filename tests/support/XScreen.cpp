#include "tests/support/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/base/RetryWhileBusy.h"

extern char** environ;

namespace velmora::test {

namespace {
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A busy X server may refuse a new client for a moment.
Display* OpenDisplay() {
    return plat::RetryWhileBusy(20, std::chrono::milliseconds(100), [] { return XOpenDisplay(nullptr); });
}

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// The 8-bit value of the channel that `mask` selects in `pixel`.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// Part of the root window; the null image without a display or outside the screen.
plat::Image CaptureArea(int x, int y, int width, int height, bool wholeScreen) {
    DisplayPtr display(OpenDisplay());
    if (!display)
        return plat::Image();
    const int screen = DefaultScreen(display.get());
    if (wholeScreen) {
        x = 0;
        y = 0;
        width = DisplayWidth(display.get(), screen);
        height = DisplayHeight(display.get(), screen);
    } else if (x < 0 || y < 0 || x + width > DisplayWidth(display.get(), screen) ||
               y + height > DisplayHeight(display.get(), screen)) {
        return plat::Image();
    }
    std::unique_ptr<XImage, ImageDestroyer> shot(
        XGetImage(display.get(), RootWindow(display.get(), screen), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap));
    if (!shot)
        return plat::Image();
    plat::Image image = plat::Image::Create(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(shot.get(), column, row);
            image.SetPixel(column, row,
                           plat::RGB(Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                                     Channel(pixel, shot->blue_mask)));
        }
    }
    return image;
}

// The property's items (32-bit items arrive as longs); empty when the window has none.
std::vector<unsigned long> LongProperty(Display* display, Window window, const char* name) {
    std::vector<unsigned long> items;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        auto* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    return items;
}

std::string TextProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr)
        XFree(data);
    return text;
}

// Runs xdotool with these arguments (looked up on PATH, no shell) and waits for it.
bool RunXdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{"xdotool"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

plat::Image CaptureScreen() {
    return CaptureArea(0, 0, 0, 0, true);
}

plat::Image CaptureScreenArea(const plat::Rect& area) {
    return CaptureArea(area.left, area.top, area.Width(), area.Height(), false);
}

bool SaveScreenPng(const std::string& path) {
    plat::Image image = CaptureScreen();
    return !image.IsNull() && image.SavePng(path);
}

plat::COLORREF ScreenPixel(int x, int y) {
    plat::Image image = CaptureArea(x, y, 1, 1, false);
    return image.IsNull() ? plat::CLR_INVALID : image.GetPixel(0, 0);
}

std::vector<ScreenWindow> MappedTopLevelWindows() {
    std::vector<ScreenWindow> windows;
    DisplayPtr display(OpenDisplay());
    if (!display)
        return windows;
    Window root = DefaultRootWindow(display.get());
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display.get(), root, &rootReturn, &parent, &children, &count) == 0)
        return windows;
    const Atom above = XInternAtom(display.get(), "_NET_WM_STATE_ABOVE", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display.get(), children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        ScreenWindow window;
        window.id = children[i];
        window.title = TextProperty(display.get(), children[i], "_NET_WM_NAME");
        // _NET_WM_ICON: width, height, then width * height pixels, for each picture.
        std::vector<unsigned long> icon = LongProperty(display.get(), children[i], "_NET_WM_ICON");
        for (size_t at = 0; at + 2 <= icon.size();) {
            const unsigned long width = icon[at], height = icon[at + 1];
            window.largestIconWidth = std::max(window.largestIconWidth, static_cast<int>(width));
            at += 2 + width * height;
        }
        std::vector<unsigned long> transient = LongProperty(display.get(), children[i], "WM_TRANSIENT_FOR");
        window.transientFor = transient.empty() ? 0 : transient[0];
        for (unsigned long state : LongProperty(display.get(), children[i], "_NET_WM_STATE"))
            window.keptAbove = window.keptAbove || state == above;
        windows.push_back(window);
    }
    if (children != nullptr)
        XFree(children);
    return windows;
}

namespace {
// Where the pointer is on the screen; false without a display.
bool PointerAt(int& x, int& y) {
    DisplayPtr display(OpenDisplay());
    if (!display)
        return false;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(display.get(), DefaultRootWindow(display.get()), &root, &child, &x, &y, &windowX,
                         &windowY, &buttons) != 0;
}
}  // namespace

bool MovePointer(int x, int y) {
    // "--sync" waits for a motion event, and none comes when the pointer is there already.
    int nowX = -1, nowY = -1;
    if (PointerAt(nowX, nowY) && nowX == x && nowY == y)
        return true;
    return RunXdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

bool ClickAt(int x, int y, int button) {
    return MovePointer(x, y) && RunXdotool({"click", std::to_string(button)});
}

}  // namespace velmora::test
