// The invalidate-and-paint bookkeeping: invalid areas, the queue's list of windows to paint,
// and validation.
#include <algorithm>

#include "platform/ui/RectMath.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

using core::Core;
using core::ThreadQueue;
using core::WindowRecord;

Core& C() {
    return Core::Get();
}

// The bounding box, which may include area that was in neither rectangle: (0,0,10,10) and
// (50,50,60,60) give (0,0,60,60).
Rect Union(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

namespace core {

// Marks the area and, as a parent without clipped children paints over them, the children it
// covers. Lock held.
void InvalidateLocked(WindowRecord* record, const Rect& area) {
    Rect client{0, 0, record->rect.Width(), record->rect.Height()};
    Rect r = Intersect(client, area);
    // Nothing of this window is covered, so its children are not visited either.
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // The old rectangle counts only while the flag is set; validation leaves it stale.
    record->invalidRect = record->invalid ? Union(record->invalidRect, r) : r;
    if (!record->invalid) {
        // The handle is queued only on the change from valid to invalid, so repeated calls add no
        // duplicates.
        record->invalid = true;
        if (ThreadQueue* queue = C().QueueOf(record->threadId)) {
            queue->paintPending.push_back(record->handle);
            core::Wake(*queue);
        }
    }
    // Bottom-most first, so that upper siblings paint over lower ones.
    for (auto it = record->children.rbegin(); it != record->children.rend(); ++it) {
        WindowRecord* c = C().Find(*it);
        if (c == nullptr || !c->visible) {
            continue;
        }
        // Moves the area into the child's pixels; the call clips it. Columns 20 to 80 over a child
        // at 50 become -30 to 30, then 0 to 30.
        Rect inChild{r.left - c->rect.left, r.top - c->rect.top, r.right - c->rect.left,
                     r.bottom - c->rect.top};
        InvalidateLocked(c, inChild);
    }
}

}  // namespace core

bool InvalidateRect(HWND hwnd, const Rect* rect) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr) {
        return false;
    }
    // A null rectangle means the whole client area. The result is true even when the area misses
    // the window.
    core::InvalidateLocked(record, rect ? *rect : Rect{0, 0, record->rect.Width(), record->rect.Height()});
    return true;
}

bool ValidateRect(HWND hwnd, const Rect* rect) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr) {
        return false;
    }
    // Partial validation keeps the bounds unless the rectangle covers them.
    if (rect != nullptr) {
        Rect covered = Intersect(record->invalidRect, *rect);
        // With (0,0,60,60) invalid, validating (0,0,60,30) changes nothing and the window stays
        // queued.
        if (covered.left != record->invalidRect.left || covered.top != record->invalidRect.top ||
            covered.right != record->invalidRect.right || covered.bottom != record->invalidRect.bottom) {
            return true;
        }
    }
    // Validates this window alone; children keep their own invalid areas.
    record->invalid = false;
    ++record->validations;
    if (ThreadQueue* queue = C().QueueOf(record->threadId)) {
        std::erase(queue->paintPending, hwnd);
    }
    return true;
}

bool GetUpdateRect(HWND hwnd, Rect& rect) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr || !record->invalid) {
        return false;
    }
    rect = record->invalidRect;
    return true;
}

bool UpdateWindow(HWND hwnd) {
    // Painting runs on the window's own thread, so a call from another one is refused.
    if (GetWindowThreadId(hwnd) != CurrentThreadId()) {
        return false;
    }
    Rect area;
    if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, area)) {
        // Dispatched directly, past the queue. GetUpdateRect has released the mutex by now, so the
        // paint handler can call ValidateRect without deadlock.
        DispatchMessage(Msg{hwnd, WM_PAINT, 0, 0});
    }
    return true;
}

}  // namespace plat
