/*
 * Looks at an X display from outside and operates it: lists windows, reads pixels, saves pictures
 * and clicks. Open must succeed first for the methods that use the connection; without it they
 * return empty results. Areas are in root window coordinates and are clipped to the screen before
 * pixels are fetched, and Capture builds on Pixels. Click goes through the xdotool program and
 * WriteThumbnail works on files, so neither uses the connection held here.
 */
#include "tools/journey/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "platform/base/Process.h"
#include "tools/journey/ProgramPath.h"

namespace velmora::tools {

namespace {

// XErrorHandler: a window may vanish between listing and asking; the journey asks again later.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int WindowPid(Display* display, Window window) {
    // True means the atom is looked up but not created; None then says that no client has used the
    // name yet, so no window can carry the property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return 0;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        // Xlib delivers items of format 32 as an array of long, which is 8 bytes on 64-bit Linux,
        // hence the cast to unsigned long and not to a 32-bit type. The result 0 stands for an
        // unknown pid.
        pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// The client windows a window manager lists, or the root's children when none runs (Xvfb).
std::vector<Window> TopLevelWindows(Display* display) {
    std::vector<Window> windows;
    const Window root = DefaultRootWindow(display);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so at most 4096 windows are read. The array belongs
    // to Xlib and is copied before it is freed.
    if (clientList != None &&
        XGetWindowProperty(display, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && count > 0) {
        const auto* ids = reinterpret_cast<Window*>(data);
        windows.assign(ids, ids + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    // Override-redirect windows (menus, some boxes) are never in the manager's list.
    const bool managed = !windows.empty();
    Window rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (XQueryTree(display, root, &rootOut, &parent, &children, &childCount) != 0) {
        for (unsigned int i = 0; i < childCount; ++i) {
            XWindowAttributes attributes;
            // With a manager's list, a child of the root is added only if it is override-redirect
            // and not listed yet, which keeps ordinary manager frames out. Without a list each
            // child that still answers is taken.
            const bool listed = std::find(windows.begin(), windows.end(), children[i]) != windows.end();
            if (!listed && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                (!managed || attributes.override_redirect)) {
                windows.push_back(children[i]);
            }
        }
        XFree(children);
    }
    return windows;
}

// The screen area clipped to the screen; empty when nothing of it shows.
ScreenRect Clip(const ScreenRect& area, const ScreenRect& screen) {
    // An area at (-10, 20) of 100 by 50 on a 1280 by 800 screen becomes left 0, top 20, right 90,
    // bottom 70, so (0, 20) of 90 by 50. The screen is taken to begin at (0, 0), as Bounds returns
    // it.
    const int left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, screen.width);
    const int bottom = std::min(area.y + area.height, screen.height);
    return right <= left || bottom <= top ? ScreenRect{} : ScreenRect{left, top, right - left, bottom - top};
}

}  // namespace

XScreen::~XScreen() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

// Calling it again keeps an open connection and retries a failed one. The error handler it
// installs is valid for the whole process, not just for this display.
bool XScreen::Open() {
    if (display_ == nullptr) {
        display_ = XOpenDisplay(nullptr);
        XSetErrorHandler(IgnoreXError);
    }
    return display_ != nullptr;
}

ScreenRect XScreen::Bounds() {
    XWindowAttributes attributes;
    if (display_ == nullptr ||
        XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes) == 0) {
        return {};
    }
    return {0, 0, attributes.width, attributes.height};
}

std::vector<ScreenWindow> XScreen::VisibleWindows() {
    std::vector<ScreenWindow> result;
    if (display_ == nullptr) {
        return result;
    }
    // Waits until the server has handled all requests sent so far, so the list reflects them.
    XSync(display_, False);
    const Window root = DefaultRootWindow(display_);
    for (Window window : TopLevelWindows(display_)) {
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0, y = 0;
        // The position in the attributes is relative to the parent, which may be a manager's
        // frame; translating (0, 0) to the root gives the place on the screen. Windows that are
        // unmapped or have vanished since the listing are left out.
        if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable ||
            XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child) == 0) {
            continue;
        }
        result.push_back({window, WindowPid(display_, window), {x, y, attributes.width, attributes.height}});
    }
    return result;
}

std::vector<uint32_t> XScreen::Pixels(const ScreenRect& area) {
    // Clipping is required because XGetImage fails for a rectangle that reaches beyond the root
    // window. If Bounds fails, the clipped area is empty and nothing is read.
    const ScreenRect clipped = Clip(area, Bounds());
    if (display_ == nullptr || clipped.width == 0) {
        return {};
    }
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), clipped.x, clipped.y,
                              static_cast<unsigned>(clipped.width), static_cast<unsigned>(clipped.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(clipped.width) * static_cast<size_t>(clipped.height));
    for (int y = 0; y < clipped.height; ++y) {
        for (int x = 0; x < clipped.width; ++x) {
            // The shifts fit a visual with 8 bits per colour and red on top. The pixel 0x336699
            // splits into 0x33, 0x66 and 0x99 and is packed again as 0x00RRGGBB, row by row from
            // the top left.
            const unsigned long pixel = XGetPixel(image, x, y);
            const uint32_t red = static_cast<uint32_t>((pixel & image->red_mask) >> 16) & 0xFF;
            const uint32_t green = static_cast<uint32_t>((pixel & image->green_mask) >> 8) & 0xFF;
            const uint32_t blue = static_cast<uint32_t>(pixel & image->blue_mask) & 0xFF;
            pixels.push_back((red << 16) | (green << 8) | blue);
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool XScreen::Capture(const ScreenRect& area, const std::string& pngPath) {
    // The clipped size is needed here too, as it gives the row length of the pixel list. Pixels
    // clips once more, which leaves an already clipped area unchanged.
    const ScreenRect clipped = Clip(area, Bounds());
    const std::vector<uint32_t> pixels = Pixels(clipped);
    if (pixels.empty()) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, clipped.width, clipped.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // cairo asks for a flush before its memory is written directly and for mark_dirty afterwards.
    cairo_surface_flush(surface);
    for (int y = 0; y < clipped.height; ++y) {
        // Rows start a stride apart, which may be more than the width times 4. The pixels can be
        // copied as they are, since RGB24 is a 32-bit word with the top byte unused.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * clipped.width, clipped.width, row);
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool XScreen::Click(int x, int y, bool slow) {
    const std::string point = std::to_string(x) + " " + std::to_string(y);
    const std::string xdotool = ProgramOnPath("xdotool");
    if (xdotool.empty()) {
        return false;
    }
    // One xdotool call moves the pointer, pauses and presses button 1; the pause is 0.8 seconds
    // when slow and 0.1 otherwise.
    const std::string command = plat::QuoteArgument(xdotool) + " mousemove " + point +
                                (slow ? " sleep 0.8 click 1" : " sleep 0.1 click 1");
    std::string output;
    // Starts at 1 so that an exit code that was not filled in does not pass for success.
    uint32_t exitCode = 1;
    return plat::RunHidden(command, 10000, output, &exitCode) && exitCode == 0;
}

bool WriteThumbnail(const std::string& pngPath, const std::string& thumbnailPath, int width) {
    // On failure cairo returns an error surface and not null; its size reads as 0, so asking for
    // it before the status check does no harm.
    cairo_surface_t* picture = cairo_image_surface_create_from_png(pngPath.c_str());
    const int fullWidth = cairo_image_surface_get_width(picture);
    const int fullHeight = cairo_image_surface_get_height(picture);
    bool written = false;
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && fullWidth > 0 && width > 0) {
        const double scale = static_cast<double>(width) / fullWidth;
        // Keeps the proportions and rounds: 1280 by 800 at width 320 has scale 0.25 and height
        // 200. A very flat picture still gets one row.
        const int height = std::max(1, static_cast<int>(fullHeight * scale + 0.5));
        cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cairo = cairo_create(small);
        // The scale must be set before the source, because cairo fixes the source to the
        // coordinates in force at that moment. The filter belongs to the new source pattern and so
        // has to follow it.
        cairo_scale(cairo, scale, scale);
        cairo_set_source_surface(cairo, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_BEST);
        cairo_paint(cairo);
        cairo_destroy(cairo);
        written = cairo_surface_write_to_png(small, thumbnailPath.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(small);
    }
    cairo_surface_destroy(picture);
    return written;
}

}  // namespace velmora::tools
