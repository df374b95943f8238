/*
 * Keeps 24-bit pixels in a cairo RGB24 image surface behind a shared handle. Files and memory
 * blocks go through Decode, where gdk-pixbuf parses them and FromPixbuf copies the result into a
 * surface made by Create; a failure on the way yields the null image. Code here that writes pixels
 * directly goes through PixelAt and then marks the surface dirty, and reads flush it first, so
 * that cairo drawing and direct access see the same pixels.
 */
#include "platform/ui/Image.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ui/LiveObjects.h"

namespace plat {

// Owns one reference to the surface and gives it back when the last Image sharing it goes. A copy
// would destroy the same surface twice, so copying is deleted.
struct Image::Impl {
    live::Counted counted;
    cairo_surface_t* surface = nullptr;
    explicit Impl(cairo_surface_t* s) : surface(s) {}
    ~Impl() { cairo_surface_destroy(surface); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

namespace {

// Swaps red and blue: RGB(0x12, 0x34, 0x56) is 0x00563412 as a COLORREF and becomes 0x00123456
// here.
uint32_t ToCairo(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}

COLORREF FromCairo(uint32_t p) {
    return RGB(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
}

uint32_t* PixelAt(cairo_surface_t* s, int x, int y) {
    unsigned char* data = cairo_image_surface_get_data(s);
    // The stride is in bytes and may exceed four times the width, so the row is found in bytes and
    // x is added in pixels after the cast. Callers check the bounds.
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(s)) + x;
}

Image FromPixbuf(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    Image image = Image::Create(width, height);
    if (image.IsNull()) {
        return image;
    }
    auto* surface = static_cast<cairo_surface_t*>(image.NativeSurface());
    cairo_surface_flush(surface);
    // A 24-bit image keeps no alpha: colours are taken as stored.
    for (int y = 0; y < height; ++y) {
        const guchar* src = pixels + static_cast<size_t>(y) * stride;
        uint32_t* dst = PixelAt(surface, 0, y);
        // The step is the channel count, so a fourth (alpha) byte is skipped.
        for (int x = 0; x < width; ++x, src += channels) {
            dst[x] = (static_cast<uint32_t>(src[0]) << 16) | (static_cast<uint32_t>(src[1]) << 8) | src[2];
        }
    }
    cairo_surface_mark_dirty(surface);
    return image;
}

}  // namespace

Image Image::Create(int width, int height, COLORREF fill) {
    if (width <= 0 || height <= 0) {
        return Image();
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns an error surface rather than null, and that must be destroyed too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Image();
    }
    uint32_t value = ToCairo(fill);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = PixelAt(surface, 0, y);
        std::fill(row, row + width, value);
    }
    cairo_surface_mark_dirty(surface);
    return Image(std::make_shared<Impl>(surface));
}

Image Image::Decode(const void* data, size_t size) {
    if (data == nullptr || size == 0) {
        return Image();
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool ok = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(data), size, nullptr);
    // The loader must be closed before its release, even after a failed write, so close comes
    // first in the expression; "&& ok" keeps the earlier failure.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    Image image;
    if (ok) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
            // The pixbuf belongs to the loader, so its pixels are copied before the loader is
            // released.
            image = FromPixbuf(pixbuf);
        }
    }
    g_object_unref(loader);
    return image;
}

Image Image::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Image();
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file arrives with size 0 and gives the null image.
    return Decode(bytes.data(), bytes.size());
}

int Image::Width() const {
    return impl_ ? cairo_image_surface_get_width(impl_->surface) : 0;
}
int Image::Height() const {
    return impl_ ? cairo_image_surface_get_height(impl_->surface) : 0;
}

COLORREF Image::GetPixel(int x, int y) const {
    if (!impl_ || x < 0 || y < 0 || x >= Width() || y >= Height()) {
        // No pixel can be mistaken for this value, since FromCairo leaves the top byte 0.
        return CLR_INVALID;
    }
    cairo_surface_flush(impl_->surface);
    return FromCairo(*PixelAt(impl_->surface, x, y));
}

void Image::SetPixel(int x, int y, COLORREF colour) {
    if (!impl_ || x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    cairo_surface_flush(impl_->surface);
    *PixelAt(impl_->surface, x, y) = ToCairo(colour);
    cairo_surface_mark_dirty_rectangle(impl_->surface, x, y, 1, 1);
}

Image Image::Clone() const {
    if (!impl_) {
        return Image();
    }
    Image copy = Create(Width(), Height());
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(copy.NativeSurface()));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, impl_->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

bool Image::SavePng(const std::string& path) const {
    return impl_ && cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::string Image::EncodePng() const {
    std::string out;
    if (!impl_) {
        return out;
    }
    cairo_surface_write_to_png_stream(
        impl_->surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // The encoder delivers the file in pieces, so each is appended; the string travels
            // through the closure pointer because a C callback cannot capture.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

void* Image::NativeSurface() const {
    // The pointer is borrowed: it stays valid while some copy of this image lives.
    return impl_ ? impl_->surface : nullptr;
}

}  // namespace plat
