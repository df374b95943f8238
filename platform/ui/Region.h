#pragma once
// Regions: sets of pixels made of rectangles, for window shapes and hit-testing. A Region is a
// value (copies are independent). The mask rule of every skin: a pixel of exactly
// RGB(255, 255, 255) lies outside, every other pixel inside. Not thread-safe per object.
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace plat {

class Region {
public:
    Region();  // empty
    explicit Region(const Rect& rect);
    [[nodiscard]] static Region FromMask(const Image& mask);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    void Union(const Region& other);
    void Xor(const Region& other);
    void Intersect(const Region& other);
    void Subtract(const Region& other);
    void Offset(int dx, int dy);

    bool Contains(int x, int y) const;
    bool IsEmpty() const;
    Rect Bounds() const;
    std::vector<Rect> Rects() const;
    bool operator==(const Region& other) const;

    // For platform/ sources: the cairo region.
    void* Native() const { return region_; }

private:
    void* region_;
};

// Gives the window a shape in its own pixels (nullptr: the whole rectangle again). Points outside
// it are not the window's for hit-testing, and the display host cuts the window to it.
bool SetWindowRegion(HWND hwnd, const Region* region, bool redraw = true);
// False when the window has no shape.
bool GetWindowRegion(HWND hwnd, Region& region);

}  // namespace plat
