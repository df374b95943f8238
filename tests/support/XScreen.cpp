/*
 * Looks at and drives the X screen as an outside client would, over display connections opened for
 * one call and closed at its end, so no state is kept between calls. Pictures come by two routes:
 * CaptureArea asks the server for root window pixels and serves the whole screen, an area or a
 * single pixel, while the other route runs `xwd` and decodes its dump here. MappedTopLevelWindows
 * reads the root's children and their properties. Pointer input goes through `xdotool` as a child
 * process, and a click first moves the pointer.
 */
#include "tests/support/XScreen.h"

#include <X11/XWDFile.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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

// XDestroyImage frees the pixel data along with the structure, so a captured image needs no other
// release.
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// The 8-bit value of the channel that `mask` selects in `pixel`.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no lowest set bit, and the loop below would never find one.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // Scales the channel's own range to 0..255. With mask 0xF800 the shift is 11 and the maximum
    // 31, so pixel 0x8000 gives 16 * 255 / 31 = 131, and a full channel gives 255.
    const unsigned long maximum = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// Part of the root window; the null image without a display or outside the screen.
plat::Image CaptureArea(int x, int y, int width, int height, bool wholeScreen) {
    DisplayPtr display(OpenDisplay());
    if (!display)
        return plat::Image();
    const int screen = DefaultScreen(display.get());
    // The whole screen takes its size from this connection and ignores the numbers passed in. Any
    // other area is checked first, because XGetImage answers one that leaves the screen with a
    // BadMatch error, and Xlib's default handler ends the process on it.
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
    // The length is counted in 32-bit units, so up to 4 MiB of property data is read, enough for
    // several icon pictures. A missing property still returns Success, but with format 0, and so
    // leaves `items` empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        auto* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib may hand over a buffer even when the format is not the wanted one, so it is freed
    // outside the check.
    if (data != nullptr)
        XFree(data);
    return items;
}

// Reads a property of 8-bit items as raw bytes, without converting their encoding. The length
// comes from `count`, not from a closing zero, and a property of another format gives an empty
// string.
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

// The standard output of `xwd -root -silent` (looked up on PATH, no shell); empty when it failed.
std::string DumpRootWithXwd() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output first; then both original pipe ends are
    // closed in the child, which leaves standard output as its one way into the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    char program[] = "xwd", root[] = "-root", silent[] = "-silent";
    char* argv[] = {program, root, silent, nullptr};
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "xwd", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading: while it is open, `read` would
    // never report the end of the data and the loop would hang.
    close(pipeEnds[1]);
    std::string dump;
    char buffer[1 << 16];
    // Reads until the end of the pipe before waiting for the child, since a screen dump is larger
    // than a pipe holds and `xwd` would block on a full one. An interrupted read is tried again;
    // when the spawn failed the loop does not start.
    for (ssize_t got = 0; started && (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            dump.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    // Closed before the wait, so that after a read error a child still writing fails on the broken
    // pipe instead of blocking for good.
    close(pipeEnds[0]);
    int status = 0;
    while (started && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A dump cut short by a failing `xwd` is dropped whole, so callers see either all of its
    // output or nothing.
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? dump : std::string();
}

// The area of an XWD dump, read as xwud reads it: each pixel through Xlib's own image functions
// with the header's form, then through the dumped colormap where the visual class has one.
plat::Image AreaOfXwdDump(const std::string& dump, const plat::Rect& area) {
    XWDFileHeader header;
    if (dump.size() < sizeof header)
        return plat::Image();
    // Copied out because the string's bytes need not be aligned for the header's fields.
    std::memcpy(&header, dump.data(), sizeof header);
    // The header consists of 32-bit fields throughout, so it can be swapped as one array.
    for (CARD32* field = reinterpret_cast<CARD32*>(&header); field < reinterpret_cast<CARD32*>(&header + 1);
         ++field)
        *field = ntohl(*field);  // the header is written in network order
    // `header_size` also covers the window name stored behind the fixed fields, so the colours
    // begin there and not at `sizeof header`. With a header size of 104 and 256 colours of 12
    // bytes, the pixels start at 104 + 3072 = 3176.
    const size_t colours = static_cast<size_t>(header.header_size);
    const size_t start = colours + static_cast<size_t>(header.ncolors) * sz_XWDColor;
    // Beyond the area's bounds, this checks that the dump really holds all the rows its header
    // promises, before any pixel is read from it.
    if (header.pixmap_format != ZPixmap || area.left < 0 || area.top < 0 ||
        area.right > static_cast<int>(header.pixmap_width) ||
        area.bottom > static_cast<int>(header.pixmap_height) ||
        start + static_cast<size_t>(header.bytes_per_line) * header.pixmap_height > dump.size())
        return plat::Image();
    // The colormap's entries by their pixel value.
    std::vector<XColor> colormap(header.ncolors);
    for (size_t i = 0; i < colormap.size(); ++i) {
        XWDColor entry;
        std::memcpy(&entry, dump.data() + colours + i * sz_XWDColor, sizeof entry);
        colormap[i].pixel = ntohl(entry.pixel);
        colormap[i].red = ntohs(entry.red);
        colormap[i].green = ntohs(entry.green);
        colormap[i].blue = ntohs(entry.blue);
    }
    XImage image{};
    image.width = static_cast<int>(header.pixmap_width);
    image.height = static_cast<int>(header.pixmap_height);
    image.xoffset = static_cast<int>(header.xoffset);
    image.format = ZPixmap;
    // Xlib wants a writable pointer, but the pixels are only read. They belong to `dump`, so this
    // image must not go to XDestroyImage, which would free them.
    image.data = const_cast<char*>(dump.data() + start);
    image.byte_order = static_cast<int>(header.byte_order);
    image.bitmap_unit = static_cast<int>(header.bitmap_unit);
    image.bitmap_bit_order = static_cast<int>(header.bitmap_bit_order);
    image.bitmap_pad = static_cast<int>(header.bitmap_pad);
    image.depth = static_cast<int>(header.pixmap_depth);
    image.bytes_per_line = static_cast<int>(header.bytes_per_line);
    image.bits_per_pixel = static_cast<int>(header.bits_per_pixel);
    image.red_mask = header.red_mask;
    image.green_mask = header.green_mask;
    image.blue_mask = header.blue_mask;
    // XInitImage chooses the functions XGetPixel calls from the fields set above, so it has to
    // come after them and before the first pixel.
    if (XInitImage(&image) == 0)
        return plat::Image();
    // Where a channel's index leads in the colormap (a colour map of direct or indexed visuals).
    auto mapped = [&](unsigned long index, unsigned short XColor::*channel) -> uint8_t {
        // Colormap channels have 16 bits and the upper 8 are kept: 0xFFFF gives 255 and 0x8000
        // gives 128. An index past the colormap gives 0.
        return index < colormap.size() ? static_cast<uint8_t>(colormap[index].*channel >> 8) : 0;
    };
    // Unlike Channel this does not scale, since the result is a position in the colormap: mask
    // 0xFF00 takes 0x34 out of pixel 0x123456. An empty mask gives index 0.
    auto indexOf = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && ((mask >> shift) & 1) == 0)
            ++shift;
        return (pixel & mask) >> shift;
    };
    plat::Image result = plat::Image::Create(area.Width(), area.Height());
    for (int row = 0; row < area.Height(); ++row) {
        for (int column = 0; column < area.Width(); ++column) {
            // The dump holds the whole root window, so the area's corner is added here, while the
            // result starts at (0, 0).
            const unsigned long pixel = XGetPixel(&image, area.left + column, area.top + row);
            plat::COLORREF colour = 0;
            if (header.visual_class == TrueColor || header.visual_class == StaticGray) {
                colour = plat::RGB(Channel(pixel, header.red_mask), Channel(pixel, header.green_mask),
                                   Channel(pixel, header.blue_mask));
            } else if (header.visual_class == DirectColor) {
                // A DirectColor pixel holds three separate indexes, one for each channel.
                colour = plat::RGB(mapped(indexOf(pixel, header.red_mask), &XColor::red),
                                   mapped(indexOf(pixel, header.green_mask), &XColor::green),
                                   mapped(indexOf(pixel, header.blue_mask), &XColor::blue));
            } else {
                // In the remaining classes the whole pixel is a single index, and one entry gives
                // all three channels.
                colour = plat::RGB(mapped(pixel, &XColor::red), mapped(pixel, &XColor::green),
                                   mapped(pixel, &XColor::blue));
            }
            result.SetPixel(column, row, colour);
        }
    }
    return result;
}

// Runs xdotool with these arguments (looked up on PATH, no shell) and waits for it.
bool RunXdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{"xdotool"};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // `argv` points into these strings, so the list is complete before the first pointer is taken;
    // adding a string later could move them.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // The wait makes the action finished when this returns and leaves no dead child behind. A
    // signal merely restarts it.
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

plat::Image CaptureScreenAreaWithXwd(const plat::Rect& area) {
    const std::string dump = DumpRootWithXwd();
    return dump.empty() ? plat::Image() : AreaOfXwdDump(dump, area);
}

bool SaveScreenPng(const std::string& path) {
    plat::Image image = CaptureScreen();
    return !image.IsNull() && image.SavePng(path);
}

plat::COLORREF ScreenPixel(int x, int y) {
    plat::Image image = CaptureArea(x, y, 1, 1, false);
    // The capture is a single pixel, so the wanted one is at (0, 0) of the image whatever its
    // place on the screen.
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
    // The server lists children from the bottom of the stack to the top, and the result keeps that
    // order.
    if (XQueryTree(display.get(), root, &rootReturn, &parent, &children, &count) == 0)
        return windows;
    const Atom above = XInternAtom(display.get(), "_NET_WM_STATE_ABOVE", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Windows that exist but are not mapped are left out, as are those whose attributes cannot
        // be read.
        if (XGetWindowAttributes(display.get(), children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        ScreenWindow window;
        window.id = children[i];
        window.title = TextProperty(display.get(), children[i], "_NET_WM_NAME");
        // _NET_WM_ICON: width, height, then width * height pixels, for each picture.
        std::vector<unsigned long> icon = LongProperty(display.get(), children[i], "_NET_WM_ICON");
        // Steps from picture to picture by their sizes. For a 16x16 and a 32x32 icon, `at` goes
        // from 0 to 2 + 256 = 258 and then to 258 + 2 + 1024 = 1284, the end. The condition makes
        // sure both size items are there before they are read.
        for (size_t at = 0; at + 2 <= icon.size();) {
            const unsigned long width = icon[at], height = icon[at + 1];
            window.largestIconWidth = std::max(window.largestIconWidth, static_cast<int>(width));
            at += 2 + width * height;
        }
        std::vector<unsigned long> transient = LongProperty(display.get(), children[i], "WM_TRANSIENT_FOR");
        window.transientFor = transient.empty() ? 0 : transient[0];
        // The property lists several states at once, so one match anywhere in it is enough.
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
    // Also false when the pointer is on another screen of the display.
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
    // `click` takes no position and acts where the pointer is, so nothing is pressed when the move
    // failed.
    return MovePointer(x, y) && RunXdotool({"click", std::to_string(button)});
}

}  // namespace velmora::test
