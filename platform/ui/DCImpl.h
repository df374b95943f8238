#pragma once
// Internal to platform/ui: the state behind a DC and raw pixel access to its target.
#include <cairo.h>

#include "platform/ui/Drawing.h"
#include "platform/ui/LiveObjects.h"
#include "platform/ui/RectMath.h"

namespace plat {

struct Brush::Impl {
    live::Counted counted;
    bool pattern = false;
    COLORREF colour = 0;
    Image image;
};

struct DC::Impl {
    live::Counted counted;
    Image target;
    cairo_surface_t* surface = nullptr;
    Point origin;
    Rect firstClip;  // target pixels
    Rect clip;       // target pixels
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    Font font;
    Point brushOrigin;
    cairo_t* cairo = nullptr;

    ~Impl() {
        if (cairo != nullptr) {
            cairo_destroy(cairo);
        }
    }
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(surface));
    }
    // A rectangle in DC coordinates, moved to target pixels and cut to the clip.
    Rect ToTargetClipped(const Rect& r) const {
        Rect t{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
        return Intersect(t, clip);
    }
    void BeginRaw() const { cairo_surface_flush(surface); }
    void EndRaw(const Rect& changed) const {
        cairo_surface_mark_dirty_rectangle(surface, changed.left, changed.top, changed.Width(),
                                           changed.Height());
    }
};

inline uint32_t ToPixel(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
inline COLORREF FromPixel(uint32_t p) {
    return RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
}

}  // namespace plat
