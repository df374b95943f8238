/*
 * Wraps a cairo region as a value type and attaches such shapes to windows. Each Region owns one
 * handle from construction to destruction, and the live:: calls count Region objects rather than
 * handles, so assignments leave the count alone. FromMask builds a shape from an image's pixels.
 * SetWindowRegion stores a constant copy in the window's record under the core mutex, then
 * invalidates and notifies once the lock is released; GetWindowRegion copies the shape out under
 * the same mutex.
 */
#include "platform/ui/Region.h"

#include <cairo.h>

#include "platform/ui/LiveObjects.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/WindowObserver.h"

namespace plat {
namespace {

cairo_region_t* R(void* p) {
    return static_cast<cairo_region_t*>(p);
}

// Cairo stores a size where Rect stores exclusive edges: x 5, y 2, width 3, height 1 becomes {5,
// 2, 8, 3}.
Rect FromCairo(const cairo_rectangle_int_t& r) {
    return Rect{r.x, r.y, r.x + r.width, r.y + r.height};
}

}  // namespace

Region::Region() : region_(cairo_region_create()) {
    live::Created();
}

Region::Region(const Rect& rect) {
    // An inverted rectangle has its negative size raised to 0 and so gives an empty region.
    cairo_rectangle_int_t r{rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height())};
    region_ = cairo_region_create_rectangle(&r);
    live::Created();
}

Region Region::FromMask(const Image& mask) {
    Region region;
    if (mask.IsNull()) {
        return region;
    }
    auto* surface = static_cast<cairo_surface_t*>(mask.NativeSurface());
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int width = mask.Width(), height = mask.Height();
    // One rectangle per run of inside pixels in a row; pixman merges them.
    std::vector<cairo_rectangle_int_t> runs;
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed four times the width, so rows are found by it and
        // not by the width.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        int x = 0;
        while (x < width) {
            // Only the low 24 bits are compared; the top byte plays no part. A row of white,
            // black, black, white, black gives the runs x = 1 width 2 and x = 4 width 1. White
            // pixels at the end of a row leave x equal to start, so they add no run.
            while (x < width && (row[x] & 0xFFFFFF) == 0xFFFFFF) {
                ++x;
            }
            int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != 0xFFFFFF) {
                ++x;
            }
            if (x > start) {
                runs.push_back(cairo_rectangle_int_t{start, y, x - start, 1});
            }
        }
    }
    // The default constructor already made an empty handle, which has to be released before it is
    // replaced.
    cairo_region_destroy(R(region.region_));
    region.region_ = cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
    return region;
}

Region::Region(const Region& other) : region_(cairo_region_copy(R(other.region_))) {
    live::Created();
}

Region& Region::operator=(const Region& other) {
    // On self-assignment the source handle would be destroyed before it is copied.
    if (this != &other) {
        cairo_region_destroy(R(region_));
        region_ = cairo_region_copy(R(other.region_));
    }
    return *this;
}

Region::Region(Region&& other) noexcept : region_(other.region_) {
    // The moved-from object gets a fresh empty handle, so its methods and destructor still have a
    // valid one to work on.
    other.region_ = cairo_region_create();
    live::Created();
}

Region& Region::operator=(Region&& other) noexcept {
    // Swapping needs no new handle; the other object now holds this one's former region and frees
    // it later.
    std::swap(region_, other.region_);
    return *this;
}

Region::~Region() {
    cairo_region_destroy(R(region_));
    live::Destroyed();
}

void Region::Union(const Region& other) {
    cairo_region_union(R(region_), R(other.region_));
}
void Region::Xor(const Region& other) {
    cairo_region_xor(R(region_), R(other.region_));
}
void Region::Intersect(const Region& other) {
    cairo_region_intersect(R(region_), R(other.region_));
}
void Region::Subtract(const Region& other) {
    cairo_region_subtract(R(region_), R(other.region_));
}
void Region::Offset(int dx, int dy) {
    cairo_region_translate(R(region_), dx, dy);
}

bool Region::Contains(int x, int y) const {
    return cairo_region_contains_point(R(region_), x, y);
}
bool Region::IsEmpty() const {
    return cairo_region_is_empty(R(region_));
}

Rect Region::Bounds() const {
    cairo_rectangle_int_t r;
    cairo_region_get_extents(R(region_), &r);
    return FromCairo(r);
}

std::vector<Rect> Region::Rects() const {
    std::vector<Rect> rects;
    int n = cairo_region_num_rectangles(R(region_));
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(R(region_), i, &r);
        rects.push_back(FromCairo(r));
    }
    return rects;
}

bool Region::operator==(const Region& other) const {
    return cairo_region_equal(R(region_), R(other.region_));
}

bool SetWindowRegion(HWND hwnd, const Region* region, bool redraw) {
    {
        std::lock_guard<std::mutex> guard(core::Core::Get().mutex);
        core::WindowRecord* record = core::Core::Get().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        // The window keeps its own copy, so the caller may change or destroy its region
        // afterwards.
        record->region = region ? std::make_shared<const Region>(*region) : nullptr;
    }
    if (redraw) {
        InvalidateRect(hwnd, nullptr);
    }
    // Observers are told even when no redraw was asked for.
    observer::Notify(hwnd, observer::Change::RegionChanged);
    return true;
}

bool GetWindowRegion(HWND hwnd, Region& region) {
    std::lock_guard<std::mutex> guard(core::Core::Get().mutex);
    core::WindowRecord* record = core::Core::Get().Find(hwnd);
    if (record == nullptr || !record->region) {
        // The caller's region is left untouched on failure.
        return false;
    }
    region = *record->region;
    return true;
}

}  // namespace plat
