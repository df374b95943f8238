/*
 * Answers questions about the window tree and changes it: geometry, visibility, enabling, z-order,
 * focus, capture and hit testing. The state lives in Core's records and in the owning thread's
 * queue, and is read or written under Core's mutex. The functions that change a window and tell it
 * so work in steps: they edit the record under the lock, release it, then send messages,
 * invalidate and notify the observer. A window procedure may call back into these functions or
 * destroy the window, so a record pointer is not carried from one locked section to the next.
 */
#include "platform/ui/WindowTree.h"

#include <algorithm>

#include "platform/ui/Region.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/WindowObserver.h"

namespace plat {
namespace {

using core::Core;
using core::ThreadQueue;
using core::WindowRecord;

Core& C() {
    return Core::Get();
}

// Sums the offsets up the parent chain. A child at (10, 20) in a window at (5, 5) in a top-level
// window at (100, 200) gives (115, 225). The loop ends at the top because a null parent handle is
// not in the table.
Point ScreenOriginLocked(WindowRecord* record) {
    Point origin;
    for (WindowRecord* r = record; r != nullptr; r = C().Find(r->parent)) {
        origin.x += r->rect.left;
        origin.y += r->rect.top;
    }
    return origin;
}

bool ShownLocked(WindowRecord* record) {
    for (WindowRecord* r = record; r != nullptr; r = C().Find(r->parent)) {
        if (!r->visible) {
            return false;
        }
    }
    return true;
}

// Takes a point relative to the window's own corner. The right and bottom edges are outside: a
// window 100 wide holds x from 0 to 99. The rectangle is tested first, so a region cannot extend
// the window beyond it.
bool RegionHolds(const WindowRecord* record, Point inWindow) {
    if (inWindow.x < 0 || inWindow.y < 0 || inWindow.x >= record->rect.Width() ||
        inWindow.y >= record->rect.Height()) {
        return false;
    }
    return !record->region || record->region->Contains(inWindow.x, inWindow.y);
}

// Children are stored topmost first, so the first one that holds the point wins and its siblings
// below are not tried. A child passed over as hidden or disabled lets the point through to a
// sibling below or to the parent. The point is made relative at each level: (17, 18) becomes (7,
// 8) in a child at (10, 10), then (2, 3) in a grandchild at (5, 5).
HWND DeepestChildLocked(WindowRecord* parent, Point client, bool skipDisabled) {
    for (HWND child : parent->children) {
        WindowRecord* c = C().Find(child);
        if (c == nullptr || !c->visible || (skipDisabled && !c->enabled)) {
            continue;
        }
        Point inChild{client.x - c->rect.left, client.y - c->rect.top};
        if (RegionHolds(c, inChild)) {
            return DeepestChildLocked(c, inChild, skipDisabled);
        }
    }
    return parent->handle;
}

void InvalidateAll(HWND hwnd) {
    InvalidateRect(hwnd, nullptr);
}

// Invalidates where the window lies in its parent (what it covered there must be painted again).
void InvalidateUnder(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr) {
        return;
    }
    if (WindowRecord* parent = C().Find(record->parent)) {
        core::InvalidateLocked(parent, record->rect);
    }
}

bool IsTopLevel(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record != nullptr && record->parent == nullptr;
}

}  // namespace

HWND GetParent(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record ? record->parent : nullptr;
}

HWND GetTopLevel(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    while (record != nullptr && record->parent != nullptr) {
        record = C().Find(record->parent);
    }
    return record ? record->handle : nullptr;
}

std::vector<HWND> GetChildren(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    // Returns a copy, so the caller can walk it without the lock; a window in it may be gone by
    // the time it is used.
    return record ? record->children : std::vector<HWND>{};
}

Rect GetWindowRect(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr) {
        return Rect{};
    }
    Point origin = ScreenOriginLocked(record);
    return Rect{origin.x, origin.y, origin.x + record->rect.Width(), origin.y + record->rect.Height()};
}

Rect GetClientRect(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record ? Rect{0, 0, record->rect.Width(), record->rect.Height()} : Rect{};
}

// The work is split into two locked sections because InvalidateUnder takes the same non-recursive
// mutex. The window may disappear in between, so it is looked up again.
bool MoveWindow(HWND hwnd, const Rect& rect, bool repaint) {
    Rect old;
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        WindowRecord* record = C().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        old = record->rect;
    }
    if (repaint) {
        // Must run before the new rectangle is stored: it reads the record's current one to mark
        // the place the window is leaving.
        InvalidateUnder(hwnd);
    }
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        WindowRecord* record = C().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        record->rect = rect;
        if (rect.Width() != old.Width() || rect.Height() != old.Height()) {
            record->invalid = false;  // the old area means nothing at the new size
            // The paint list must agree with the `invalid` flag. The window comes back for
            // painting through InvalidateAll after WM_SIZE.
            std::erase(C().QueueOf(record->threadId)->paintPending, hwnd);
        }
    }
    if (rect.left != old.left || rect.top != old.top) {
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    }
    if (rect.Width() != old.Width() || rect.Height() != old.Height()) {
        SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(rect.Width(), rect.Height()));
        // A new size repaints the window even when `repaint` is false; that flag matters for the
        // window's own area just when the size stays the same.
        InvalidateAll(hwnd);
    } else if (repaint) {
        InvalidateAll(hwnd);
    }
    observer::Notify(hwnd, observer::Change::Moved);
    return true;
}

Point ClientToScreen(HWND hwnd, Point p) {
    Rect r = GetWindowRect(hwnd);
    return Point{p.x + r.left, p.y + r.top};
}

Point ScreenToClient(HWND hwnd, Point p) {
    Rect r = GetWindowRect(hwnd);
    return Point{p.x - r.left, p.y - r.top};
}

bool ShowWindow(HWND hwnd, int command) {
    if (command == SW_HIDE && tray::HideMinimizesInstead(hwnd)) {
        // From here on this counts as showing: `show` becomes true, and the window stays visible
        // in a minimized state.
        command = SW_MINIMIZE;
    }
    bool wasVisible = false;
    bool show = command != SW_HIDE;
    bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        WindowRecord* record = C().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        // This is the window's own flag, not that of its ancestors, so a shown child of a hidden
        // parent counts as visible here.
        wasVisible = record->visible;
        if (record->messageOnly && show) {
            return false;
        }
    }
    if (show && !wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, 1, 0);
    } else if (!show && wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, 0, 0);
        InvalidateUnder(hwnd);
    }
    bool changedIcon = false;
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        // The WM_SHOWWINDOW handler may have destroyed the window, in which case there is nothing
        // left to change.
        WindowRecord* record = C().Find(hwnd);
        if (record == nullptr) {
            return wasVisible;
        }
        record->visible = show;
        if (show) {
            // SW_SHOW keeps a minimized window minimized, while SW_RESTORE and SW_SHOWNORMAL bring
            // it back. For a minimized window, SW_SHOW gives true and leaves `changedIcon` false;
            // SW_RESTORE gives false and sets `changedIcon`.
            bool minimized = minimize || (record->minimized && command == SW_SHOW);
            changedIcon = minimized != record->minimized;
            record->minimized = minimized;
        }
        // A top-level window is raised on the change from hidden to shown. Showing one that is
        // already visible leaves the z-order alone.
        if (show && record->parent == nullptr && !wasVisible) {
            core::RaiseTopLevelLocked(hwnd);
        }
    }
    if (show && (!wasVisible || changedIcon)) {
        InvalidateAll(hwnd);
    }
    if (changedIcon) {
        bool iconic = IsIconic(hwnd);
        SendMessage(hwnd, WM_SIZE, iconic ? 1 : 0, 0);
    }
    if (show != wasVisible || changedIcon) {
        // Minimizing or restoring a visible window is also reported as Shown, and the observer
        // reads the minimized state for itself.
        observer::Notify(hwnd, show ? observer::Change::Shown : observer::Change::Hidden);
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record != nullptr && ShownLocked(record);
}

bool HasVisibleStyle(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record != nullptr && record->visible;
}

bool IsIconic(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record != nullptr && record->minimized;
}

bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        WindowRecord* record = C().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        wasDisabled = !record->enabled;
        record->enabled = enable;
        if (!enable) {
            // A disabled window loses the focus and capture of its thread.
            if (ThreadQueue* queue = C().QueueOf(record->threadId)) {
                if (queue->capture == hwnd) {
                    queue->capture = nullptr;
                }
            }
        }
    }
    // True exactly when the state changed, since one side means disabled and the other enabled.
    // Enabling a disabled window compares true with true, disabling an enabled one false with
    // false; enabling an enabled one compares false with true and sends nothing.
    if (wasDisabled == enable) {
        // A modal box on a worker disables its owner on the window thread; that thread need not
        // be pumping at this moment, so the worker does not wait for its answer.
        if (GetWindowThreadId(hwnd) == CurrentThreadId()) {
            SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
        } else {
            PostMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
        }
        InvalidateAll(hwnd);
        observer::Notify(hwnd, observer::Change::Enabled);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    return record != nullptr && record->enabled;
}

bool BringWindowToTop(HWND hwnd) {
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        WindowRecord* record = C().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        // A top-level window has a null parent, which Find does not know, so it takes the other
        // branch.
        if (WindowRecord* parent = C().Find(record->parent)) {
            std::erase(parent->children, hwnd);
            parent->children.insert(parent->children.begin(), hwnd);
        } else {
            core::RaiseTopLevelLocked(hwnd);
        }
    }
    // Asked after the block above has ended, because IsTopLevel takes the lock itself. The order
    // of top-level windows is the observer's concern, while a raised child has to be painted over
    // its siblings.
    if (IsTopLevel(hwnd)) {
        observer::Notify(hwnd, observer::Change::Shown);
    } else {
        InvalidateAll(hwnd);
    }
    return true;
}

HWND SetFocus(HWND hwnd) {
    HWND old = nullptr;
    {
        std::lock_guard<std::mutex> guard(C().mutex);
        WindowRecord* record = C().Find(hwnd);
        // A null `hwnd` clears the focus of the calling thread; otherwise the focus belongs to the
        // thread that owns the window, whichever thread calls.
        ThreadQueue* queue = record ? C().QueueOf(record->threadId) : &C().CurrentQueue();
        if (queue == nullptr || (hwnd != nullptr && record == nullptr)) {
            return nullptr;
        }
        old = queue->focus;
        if (old == hwnd) {
            return old;
        }
        // Stored before the messages go out, so a handler that calls GetFocus on the owning thread
        // already sees the new window. Setting the same focus again returned above without
        // messages.
        queue->focus = hwnd;
    }
    if (old != nullptr) {
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (hwnd != nullptr) {
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> guard(C().mutex);
    return C().CurrentQueue().focus;
}

HWND SetCapture(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr) {
        return nullptr;
    }
    ThreadQueue* queue = C().QueueOf(record->threadId);
    HWND old = queue->capture;
    queue->capture = hwnd;
    return old;
}

bool ReleaseCapture() {
    std::lock_guard<std::mutex> guard(C().mutex);
    C().CurrentQueue().capture = nullptr;
    return true;
}

HWND GetCapture() {
    std::lock_guard<std::mutex> guard(C().mutex);
    return C().CurrentQueue().capture;
}

bool TrackMouseLeave(HWND hwnd) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(hwnd);
    if (record == nullptr) {
        return false;
    }
    ThreadQueue* queue = C().QueueOf(record->threadId);
    // Asking again while tracking is pending adds no second entry, so repeated calls do not pile
    // up.
    if (std::find(queue->leaveTracking.begin(), queue->leaveTracking.end(), hwnd) ==
        queue->leaveTracking.end()) {
        queue->leaveTracking.push_back(hwnd);
    }
    return true;
}

HWND WindowFromPoint(Point screen) {
    std::lock_guard<std::mutex> guard(C().mutex);
    for (HWND top : C().TopLevelOrder()) {
        WindowRecord* record = C().Find(top);
        if (record == nullptr || !record->visible || record->minimized || record->messageOnly) {
            continue;
        }
        // A top-level rectangle is in screen pixels, so one subtraction gives the window's own
        // coordinates. If its region does not hold the point, the search goes on to the window
        // below.
        Point inWindow{screen.x - record->rect.left, screen.y - record->rect.top};
        if (RegionHolds(record, inWindow)) {
            // Disabled children are passed over here, but a disabled top-level window can still be
            // returned itself.
            return DeepestChildLocked(record, inWindow, true);
        }
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, Point client) {
    std::lock_guard<std::mutex> guard(C().mutex);
    WindowRecord* record = C().Find(parent);
    // Disabled children count here, unlike in WindowFromPoint. The point is not tested against
    // `parent`, so one that lies outside it gives `parent` too.
    return record ? DeepestChildLocked(record, client, false) : nullptr;
}

namespace core {

// Besides the input state this takes the window out of the top-level order. Fields that name
// another window are left as they are, and erasing a handle that is not in a list changes nothing.
void ForgetInputState(ThreadQueue& queue, HWND hwnd) {
    if (queue.focus == hwnd) {
        queue.focus = nullptr;
    }
    if (queue.capture == hwnd) {
        queue.capture = nullptr;
    }
    if (queue.mouseOver == hwnd) {
        queue.mouseOver = nullptr;
    }
    if (queue.lastClickWindow == hwnd) {
        queue.lastClickWindow = nullptr;
    }
    std::erase(queue.leaveTracking, hwnd);
    std::erase(Core::Get().TopLevelOrder(), hwnd);
}

}  // namespace core
}  // namespace plat
