// BitBlt and StretchBlt with raster operations. cairo composes with alpha only, so the Win32
// operations (AND, XOR, OR with the destination) are done here on the raw 24-bit pixels.
#include <cairo.h>

#include <cstring>
#include <vector>

#include "platform/ui/DCImpl.h"
#include "platform/ui/Drawing.h"

namespace plat {
namespace {

// Copies a rectangle of pixels from an image or another DC into a DC, stretching it if asked and
// combining it with what is there by a raster operation. The four public overloads narrow down to
// the private blit routine: they turn the source into a surface, an origin and readable bounds,
// and clone it first when it shares pixels with the target. The blit clips the destination, maps
// its columns to source columns once, then composes row by row. Destination pixels whose source
// falls outside the bounds keep their value.
struct Source {
    cairo_surface_t* surface = nullptr;
    Point origin;  // where the source DC's (0, 0) lies in its surface
    Rect bounds;   // readable pixels of the surface
};

// A null `map` means `src` already points at the pixel for `dst[0]` and the rest follow in order.
// Otherwise `src` is the start of the surface row and `map` holds absolute columns, with negative
// entries skipped. The mask keeps the top byte zero.
template <typename Op>
void Compose(uint32_t* dst, const uint32_t* src, const int* map, int count, Op op) {
    if (map == nullptr) {
        for (int i = 0; i < count; ++i) {
            dst[i] = op(dst[i], src[i]) & 0xFFFFFF;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            if (map[i] >= 0) {
                dst[i] = op(dst[i], src[map[i]]) & 0xFFFFFF;
            }
        }
    }
}

// There is no default case, so an unknown code would leave the row unchanged; Blit refuses such
// codes beforehand through KnownRop, and the two lists must stay in step.
void ComposeRow(uint32_t rop, uint32_t* dst, const uint32_t* src, const int* map, int count) {
    switch (rop) {
        case SRCCOPY:
            Compose(dst, src, map, count, [](uint32_t, uint32_t s) { return s; });
            break;
        case SRCAND:
            Compose(dst, src, map, count, [](uint32_t d, uint32_t s) { return d & s; });
            break;
        case SRCINVERT:
            Compose(dst, src, map, count, [](uint32_t d, uint32_t s) { return d ^ s; });
            break;
        case SRCPAINT:
            Compose(dst, src, map, count, [](uint32_t d, uint32_t s) { return d | s; });
            break;
        case BLACKNESS:
            Compose(dst, src, map, count, [](uint32_t, uint32_t) { return 0u; });
            break;
        case WHITENESS:
            Compose(dst, src, map, count, [](uint32_t, uint32_t) { return 0xFFFFFFu; });
            break;
    }
}

bool KnownRop(uint32_t rop) {
    return rop == SRCCOPY || rop == SRCAND || rop == SRCINVERT || rop == SRCPAINT || rop == BLACKNESS ||
           rop == WHITENESS;
}

// Source pixel for destination offset `d` of `length`, scaled to `sourceLength` (nearest).
int Scale(int d, int length, int sourceLength) {
    // The product is taken in 64 bits because two large ints could overflow. The division rounds
    // down: offset 3 of 4 over a source of 10 gives 30 / 4 = 7, and an offset below `length` stays
    // below `sourceLength`.
    return static_cast<int>((static_cast<int64_t>(d) * sourceLength) / length);
}

bool Blit(DC::Impl& dst, int x, int y, int width, int height, const Source& src, int sx, int sy, int sw,
          int sh, uint32_t rop) {
    if (!KnownRop(rop) || width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || dst.surface == nullptr ||
        src.surface == nullptr) {
        return false;
    }
    Rect area = dst.ToTargetClipped(Rect{x, y, x + width, y + height});
    // Being clipped away entirely counts as success, unlike the refused arguments above.
    if (area.Width() <= 0) {
        return true;
    }
    // The destination in source pixels: the source's own origin and where the area begins.
    const int dcLeft = area.left - dst.origin.x - x, dcTop = area.top - dst.origin.y - y;
    // Unscaled copies skip the division and may qualify for the straight row copy below.
    const bool oneToOne = sw == width && sh == height;
    // Drawing that cairo still holds back must reach the memory before the pixels are read
    // directly.
    cairo_surface_flush(src.surface);
    dst.BeginRaw();
    const unsigned char* srcData = cairo_image_surface_get_data(src.surface);
    const int srcStride = cairo_image_surface_get_stride(src.surface);
    const int count = area.Width();

    // For each destination column, its source column (or -1 when outside the source).
    std::vector<int> map(count);
    bool allInside = true;
    int firstSourceX = 0;
    for (int i = 0; i < count; ++i) {
        int d = dcLeft + i;
        int s = src.origin.x + sx + (oneToOne ? d : Scale(d, width, sw));
        bool inside = s >= src.bounds.left && s < src.bounds.right;
        allInside = allInside && inside;
        if (i == 0) {
            firstSourceX = s;
        }
        map[i] = inside ? s : -1;
    }
    // Only an unscaled row with every column readable is one unbroken run in the source, starting
    // at `firstSourceX`; a single column outside forces the map.
    bool contiguous = oneToOne && allInside;
    for (int row = 0; row < area.Height(); ++row) {
        int d = dcTop + row;
        int syRow = src.origin.y + sy + (oneToOne ? d : Scale(d, height, sh));
        if (syRow < src.bounds.top || syRow >= src.bounds.bottom) {
            continue;
        }
        const auto* srcRow =
            reinterpret_cast<const uint32_t*>(srcData + static_cast<size_t>(syRow) * srcStride);
        uint32_t* dstRow = dst.Row(area.top + row) + area.left;
        if (contiguous && rop == SRCCOPY) {
            std::memcpy(dstRow, srcRow + firstSourceX, static_cast<size_t>(count) * sizeof(uint32_t));
        } else if (contiguous) {
            ComposeRow(rop, dstRow, srcRow + firstSourceX, nullptr, count);
        } else {
            ComposeRow(rop, dstRow, srcRow, map.data(), count);
        }
    }
    dst.EndRaw(area);
    return true;
}

Source FromImage(const Image& image) {
    return Source{static_cast<cairo_surface_t*>(image.NativeSurface()), Point{},
                  Rect{0, 0, image.Width(), image.Height()}};
}

}  // namespace

bool DC::BitBlt(int x, int y, int width, int height, const Image& source, int sourceX, int sourceY,
                uint32_t rop) {
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool DC::BitBlt(int x, int y, int width, int height, const DC& source, int sourceX, int sourceY,
                uint32_t rop) {
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool DC::StretchBlt(int x, int y, int width, int height, const Image& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, uint32_t rop) {
    if (source.IsNull()) {
        // These two operations ignore the source's values, but Blit still needs a surface to map
        // to. The target's own pixel (0, 0) serves: a 1 by 1 source scales every offset to 0.
        return rop == BLACKNESS || rop == WHITENESS
                   ? StretchBlt(x, y, width, height, Target(), 0, 0, 1, 1, rop)
                   : false;
    }
    if (source.SharesPixelsWith(impl_->target)) {
        // Reading and writing one surface: read from a copy, so overlapping areas read old pixels.
        Image copy = source.Clone();
        return Blit(*impl_, x, y, width, height, FromImage(copy), sourceX, sourceY, sourceWidth, sourceHeight,
                    rop);
    }
    return Blit(*impl_, x, y, width, height, FromImage(source), sourceX, sourceY, sourceWidth, sourceHeight,
                rop);
}

bool DC::StretchBlt(int x, int y, int width, int height, const DC& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, uint32_t rop) {
    if (source.Target().SharesPixelsWith(impl_->target)) {
        Image copy = source.Target().Clone();
        // The clone has the same layout as the target, so the source DC's origin and clip still
        // apply. `s` holds a bare pointer, so `copy` must outlive the call.
        Source s{static_cast<cairo_surface_t*>(copy.NativeSurface()), source.Origin(), source.impl_->clip};
        return Blit(*impl_, x, y, width, height, s, sourceX, sourceY, sourceWidth, sourceHeight, rop);
    }
    // Using the clip as bounds keeps pixels outside the source DC's clip from being read.
    Source s{source.impl_->surface, source.Origin(), source.impl_->clip};
    return Blit(*impl_, x, y, width, height, s, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

}  // namespace plat
