/*
 * Draws on an Image's pixels, either directly in memory or through a cairo context. DC coordinates
 * are moved by the origin to target pixels, the units in which the clip is kept. Direct drawing
 * goes between BeginRaw and EndRaw so that cairo and the raw memory agree; NativeContext builds
 * the cairo context on demand, and clip changes discard it.
 */
#include <cairo.h>

#include <utility>

#include "platform/ui/DCImpl.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/RectMath.h"

namespace plat {
namespace {

// Plain % keeps the sign of a: for a = -3 and m = 8 it gives -3, which becomes 5 here. m must be
// positive.
int Mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

Brush Brush::Solid(COLORREF colour) {
    Brush brush;
    brush.impl_ = std::make_shared<Impl>();
    brush.impl_->colour = colour;
    return brush;
}

Brush Brush::Pattern(const Image& image) {
    Brush brush;
    // A null image gives a null brush, with which FillRect draws nothing.
    if (image.IsNull()) {
        return brush;
    }
    brush.impl_ = std::make_shared<Impl>();
    brush.impl_->pattern = true;
    brush.impl_->image = image;
    return brush;
}

// target is copied rather than moved, because its size is read in the same argument list.
DC::DC(Image target) : DC(target, Point{}, Rect{0, 0, target.Width(), target.Height()}) {}

DC::DC(Image target, Point origin, const Rect& clip) : impl_(std::make_unique<Impl>()) {
    impl_->target = std::move(target);
    // Taken from the stored image, as the parameter has been moved from. The pointer is borrowed:
    // the image must stay in impl_ for as long as it is used.
    impl_->surface = static_cast<cairo_surface_t*>(impl_->target.NativeSurface());
    impl_->origin = origin;
    impl_->firstClip = Intersect(clip, Rect{0, 0, impl_->target.Width(), impl_->target.Height()});
    impl_->clip = impl_->firstClip;
}

DC::~DC() = default;

const Image& DC::Target() const {
    return impl_->target;
}
Point DC::Origin() const {
    return impl_->origin;
}

Rect DC::ClipBox() const {
    const Rect& c = impl_->clip;
    return Rect{c.left - impl_->origin.x, c.top - impl_->origin.y, c.right - impl_->origin.x,
                c.bottom - impl_->origin.y};
}

void DC::IntersectClip(const Rect& rect) {
    Rect t{rect.left + impl_->origin.x, rect.top + impl_->origin.y, rect.right + impl_->origin.x,
           rect.bottom + impl_->origin.y};
    impl_->clip = Intersect(impl_->clip, t);
    // The context got its clip when it was made, so it is dropped and the next NativeContext call
    // makes one with the new clip. A pointer obtained earlier is then invalid.
    if (impl_->cairo != nullptr) {
        cairo_destroy(impl_->cairo);
        impl_->cairo = nullptr;
    }
}

void DC::ResetClip() {
    impl_->clip = impl_->firstClip;
    if (impl_->cairo != nullptr) {
        cairo_destroy(impl_->cairo);
        impl_->cairo = nullptr;
    }
}

void DC::FillRect(const Rect& rect, COLORREF colour) {
    FillRect(rect, Brush::Solid(colour));
}

void DC::FillRect(const Rect& rect, const Brush& brush) {
    if (brush.IsNull() || impl_->surface == nullptr) {
        return;
    }
    Rect area = impl_->ToTargetClipped(rect);
    if (area.Width() <= 0) {
        return;
    }
    const Brush::Impl& b = *brush.impl();
    impl_->BeginRaw();
    if (!b.pattern) {
        uint32_t value = ToPixel(b.colour);
        for (int y = area.top; y < area.bottom; ++y) {
            uint32_t* row = impl_->Row(y);
            std::fill(row + area.left, row + area.right, value);
        }
    } else {
        auto* tile = static_cast<cairo_surface_t*>(b.image.NativeSurface());
        cairo_surface_flush(tile);
        int tw = b.image.Width(), th = b.image.Height();
        const unsigned char* tileData = cairo_image_surface_get_data(tile);
        int tileStride = cairo_image_surface_get_stride(tile);
        // The tile grid starts at the brush origin, in DC coordinates.
        int baseX = impl_->origin.x + impl_->brushOrigin.x, baseY = impl_->origin.y + impl_->brushOrigin.y;
        for (int y = area.top; y < area.bottom; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(
                tileData + static_cast<size_t>(Mod(y - baseY, th)) * tileStride);
            uint32_t* row = impl_->Row(y);
            int x = area.left;
            // Copies runs that end at a tile edge. With a tile 8 wide, baseX 0 and an area from 5
            // to 20, the runs are 3, 8 and 4 pixels.
            while (x < area.right) {
                int tx = Mod(x - baseX, tw);
                int run = std::min(tw - tx, area.right - x);
                std::copy(src + tx, src + tx + run, row + x);
                x += run;
            }
        }
    }
    impl_->EndRaw(area);
}

void DC::FrameRect(const Rect& rect, COLORREF colour) {
    FrameRect(rect, Brush::Solid(colour));
}

void DC::FrameRect(const Rect& rect, const Brush& brush) {
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    FillRect(Rect{rect.left, rect.top, rect.right, rect.top + 1}, brush);
    FillRect(Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    // The sides leave out the corners, which the top and bottom lines have filled: in a rectangle
    // 10 by 5 they cover rows 1 to 3.
    FillRect(Rect{rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
    FillRect(Rect{rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
}

COLORREF DC::GetPixel(int x, int y) const {
    Rect area = impl_->ToTargetClipped(Rect{x, y, x + 1, y + 1});
    // A point outside the clip has no colour to return, even where the image has a pixel.
    if (area.Width() <= 0) {
        return CLR_INVALID;
    }
    impl_->BeginRaw();
    return FromPixel(impl_->Row(area.top)[area.left]);
}

void DC::SetPixel(int x, int y, COLORREF colour) {
    FillRect(Rect{x, y, x + 1, y + 1}, colour);
}

COLORREF DC::SetTextColor(COLORREF colour) {
    return std::exchange(impl_->textColour, colour);
}
COLORREF DC::SetBkColor(COLORREF colour) {
    return std::exchange(impl_->bkColour, colour);
}
int DC::SetBkMode(int mode) {
    return std::exchange(impl_->bkMode, mode);
}
Font DC::SelectFont(const Font& font) {
    return std::exchange(impl_->font, font);
}
const Font& DC::CurrentFont() const {
    return impl_->font;
}
Point DC::SetBrushOrigin(Point origin) {
    return std::exchange(impl_->brushOrigin, origin);
}

void* DC::NativeContext() {
    if (impl_->cairo == nullptr) {
        impl_->cairo = cairo_create(impl_->surface);
        const Rect& c = impl_->clip;
        // The clip is in target pixels, so it is set before the translation; afterwards it would
        // be shifted by the origin again. The DC owns the context, so callers must not destroy it.
        cairo_rectangle(impl_->cairo, c.left, c.top, c.Width(), c.Height());
        cairo_clip(impl_->cairo);
        cairo_translate(impl_->cairo, impl_->origin.x, impl_->origin.y);
    }
    return impl_->cairo;
}

}  // namespace plat
