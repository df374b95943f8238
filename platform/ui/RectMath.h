#pragma once
// Internal to platform/ui: rectangle arithmetic shared by painting, invalidation and the DCs.
// Pure functions; any thread.
#include <algorithm>

#include "platform/ui/Window.h"

namespace plat {

// The common part of two rectangles; the empty Rect{} when they do not overlap.
inline Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return (r.right <= r.left || r.bottom <= r.top) ? Rect{} : r;
}

}  // namespace plat
