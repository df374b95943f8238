/*
 * Keeps one image per top-level window and hands out DCs that draw into a window's part of it.
 * BeginPaint and GetDC compute the window's placement and wrap the top-level image in a
 * heap-allocated DC; EndPaint and ReleaseDC report the touched box to the display host and delete
 * that DC. ExportWindowPng drives the same cycle itself over the window tree before saving. A
 * mutex guards the map of images for lookup, resizing and removal, but is not held while a window
 * draws.
 */
#include "platform/ui/Paint.h"

#include <map>
#include <mutex>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/RectMath.h"

namespace plat {
namespace {

std::mutex g_surfacesMutex;
std::map<HWND, Image> g_surfaces;  // top-level window -> its image

// The top-level window's image at its current size; a resized window keeps its old pixels.
Image SurfaceOf(HWND top) {
    // Read before the lock is taken, so the window layer is not called with the surfaces mutex
    // held.
    Rect r = GetClientRect(top);
    std::lock_guard<std::mutex> guard(g_surfacesMutex);
    Image& image = g_surfaces[top];
    if (image.Width() != r.Width() || image.Height() != r.Height()) {
        Image resized = Image::Create(r.Width(), r.Height());
        if (!image.IsNull() && !resized.IsNull()) {
            DC(resized).BitBlt(0, 0, image.Width(), image.Height(), image, 0, 0, SRCCOPY);
        }
        image = resized;
    }
    return image;
}

struct Placement {
    HWND top = nullptr;
    Point origin;  // the window's client origin in the top-level image
    Rect visible;  // the window's visible part, top-level pixels
};

// With the top-level window at screen (100, 100) and an 80x20 child at (130, 150), the origin is
// (30, 50) and the visible part starts as {30, 50, 110, 70}. Each ancestor then cuts it: a parent
// ending at x = 100 in top-level pixels leaves {30, 50, 100, 70}.
Placement PlacementOf(HWND hwnd) {
    Placement p;
    p.top = GetTopLevel(hwnd);
    Rect topRect = GetWindowRect(p.top);
    Rect own = GetWindowRect(hwnd);
    p.origin = Point{own.left - topRect.left, own.top - topRect.top};
    p.visible = Rect{p.origin.x, p.origin.y, p.origin.x + own.Width(), p.origin.y + own.Height()};
    for (HWND a = GetParent(hwnd); a != nullptr; a = GetParent(a)) {
        Rect ar = GetWindowRect(a);
        p.visible = Intersect(p.visible, Rect{ar.left - topRect.left, ar.top - topRect.top,
                                              ar.right - topRect.left, ar.bottom - topRect.top});
    }
    return p;
}

void Painted(HWND hwnd, DC* dc) {
    if (dc == nullptr) {
        return;
    }
    HWND top = GetTopLevel(hwnd);
    // The clip box is in client pixels, so the origin is added to give the host top-level pixels.
    Rect area = dc->ClipBox();
    Point origin = dc->Origin();
    Rect inTop{area.left + origin.x, area.top + origin.y, area.right + origin.x, area.bottom + origin.y};
    if (DisplayHost* host = CurrentDisplayHost(); host != nullptr && inTop.Width() > 0 && top != nullptr) {
        host->OnPainted(top, dc->Target(), inTop);
    }
    delete dc;
}

void PaintTree(HWND hwnd) {
    Rect area;
    if (GetUpdateRect(hwnd, area)) {
        DispatchMessage(Msg{hwnd, WM_PAINT, 0, 0});
    }
    // Children go after their parent and in reverse order, so the first child in the list is
    // painted last and ends up above its siblings. A hidden child is skipped with its whole
    // subtree.
    std::vector<HWND> children = GetChildren(hwnd);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (HasVisibleStyle(*it)) {
            PaintTree(*it);
        }
    }
}

}  // namespace

DC* BeginPaint(HWND hwnd, PAINTSTRUCT& paint) {
    paint = PAINTSTRUCT{};
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    Placement place = PlacementOf(hwnd);
    Rect invalid;
    if (!GetUpdateRect(hwnd, invalid)) {
        invalid = GetClientRect(hwnd);
    }
    // The update area is read first because this clears it. Validating before any handler runs
    // lets an invalidation made during painting survive and cause another paint.
    ValidateRect(hwnd, nullptr);
    Rect clip =
        Intersect(place.visible, Rect{invalid.left + place.origin.x, invalid.top + place.origin.y,
                                      invalid.right + place.origin.x, invalid.bottom + place.origin.y});
    paint.rcPaint = invalid;
    paint.hdc = new DC(SurfaceOf(place.top), place.origin, clip);
    SendMessage(hwnd, WM_ERASEBKGND, ToWParam(paint.hdc), 0);
    return paint.hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT& paint) {
    Painted(hwnd, paint.hdc);
}

DC* GetDC(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    Placement place = PlacementOf(hwnd);
    return new DC(SurfaceOf(place.top), place.origin, place.visible);
}

void ReleaseDC(HWND hwnd, DC* dc) {
    Painted(hwnd, dc);
}

Image WindowImage(HWND topLevel) {
    std::lock_guard<std::mutex> guard(g_surfacesMutex);
    auto it = g_surfaces.find(topLevel);
    return it == g_surfaces.end() ? Image() : it->second;
}

bool ExportWindowPng(HWND topLevel, const std::string& path) {
    // Paint handlers run on the owning thread, so a call from another thread is refused, as is a
    // child window.
    if (GetParent(topLevel) != nullptr || GetWindowThreadId(topLevel) != CurrentThreadId()) {
        return false;
    }
    if (WindowImage(topLevel).IsNull()) {
        InvalidateRect(topLevel, nullptr);
    }
    PaintTree(topLevel);
    Image image = SurfaceOf(topLevel);
    return image.SavePng(path);
}

namespace paint {
// Drops the image of a destroyed top-level window.
void ForgetWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(g_surfacesMutex);
    g_surfaces.erase(hwnd);
}
}  // namespace paint

}  // namespace plat
