/*
 * Turns raw mouse, key and host-move input into window messages in two stages. The posting
 * functions find the top-level window, convert the point to its pixels and post a private message;
 * on the owning thread, Route rewrites that message in place for its target, or returns false when
 * nothing is left to dispatch. Window records and thread queues are read under the Core mutex,
 * which is released around each SendMessage because handlers may call back into this layer. After
 * such a call, windows must be looked up again.
 */
#include "platform/ui/Input.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Region.h"
#include "platform/ui/WindowCore.h"

namespace plat {
namespace {

using core::Core;
using core::ThreadQueue;
using core::WindowRecord;

// Private message ids for raw input on its way to the owning thread; never dispatched.
constexpr UINT kRawMouse = 0xC0F1;
constexpr UINT kRawKey = 0xC0F2;
constexpr UINT kHostMove = 0xC0F3;  // the display host moved a top-level window (a drag)
// Bits in the lParam of kRawKey; RouteKey turns them into the Win32 key flags.
constexpr LPARAM kRawKeyUp = 1;
constexpr LPARAM kRawKeyAlt = 2;

// The screen point of the last routed mouse input; atomic, so GetCursorPos reads it without the
// Core mutex.
std::atomic<Point> g_cursor{Point{}};

Point OriginInTopLevelLocked(WindowRecord* record) {
    Point origin;
    // Adds up the offsets below the top-level window, whose own rectangle is left out because it
    // is in screen pixels. A button at (10, 20) in a panel at (5, 30) gives (15, 50).
    for (WindowRecord* r = record; r != nullptr && r->parent != nullptr; r = Core::Get().Find(r->parent)) {
        origin.x += r->rect.left;
        origin.y += r->rect.top;
    }
    return origin;
}

WindowRecord* TopLevelLocked(WindowRecord* record) {
    // Ends with nullptr when the record is null or a parent can no longer be found.
    while (record != nullptr && record->parent != nullptr) {
        record = Core::Get().Find(record->parent);
    }
    return record;
}

bool InRegion(const WindowRecord* record, Point p) {
    // The point is in the window's own pixels and the right and bottom edges are outside: width
    // 100 accepts x from 0 to 99. A window without a region is hit anywhere in its rectangle.
    if (p.x < 0 || p.y < 0 || p.x >= record->rect.Width() || p.y >= record->rect.Height()) {
        return false;
    }
    return !record->region || record->region->Contains(p.x, p.y);
}

HWND TargetLocked(WindowRecord* parent, Point p) {
    // Children are stored topmost first, so the first hit wins. A hidden or disabled child is
    // passed over with its whole subtree, and the point falls to a lower sibling or to the parent.
    for (HWND child : parent->children) {
        WindowRecord* c = Core::Get().Find(child);
        if (c == nullptr || !c->visible || !c->enabled) {
            continue;
        }
        Point inChild{p.x - c->rect.left, p.y - c->rect.top};
        if (InRegion(c, inChild)) {
            return TargetLocked(c, inChild);
        }
    }
    return parent->handle;
}

UINT ClientMessage(MouseAction action) {
    switch (action) {
        case MouseAction::Move:
            return WM_MOUSEMOVE;
        case MouseAction::LeftDown:
            return WM_LBUTTONDOWN;
        case MouseAction::LeftUp:
            return WM_LBUTTONUP;
        case MouseAction::RightDown:
            return WM_RBUTTONDOWN;
        case MouseAction::RightUp:
            return WM_RBUTTONUP;
    }
    return WM_NULL;
}

void SendLeaveIfTracked(ThreadQueue& queue, HWND newTarget, std::unique_lock<std::mutex>& lock) {
    HWND previous = queue.mouseOver;
    // The new window is recorded before anything is sent, so input routed from within the leave
    // handler already compares against it.
    queue.mouseOver = newTarget;
    if (previous == nullptr || previous == newTarget) {
        return;
    }
    auto it = std::find(queue.leaveTracking.begin(), queue.leaveTracking.end(), previous);
    if (it == queue.leaveTracking.end()) {
        return;
    }
    // Tracking is one-shot: the entry goes before the message is sent, so the handler can arm it
    // again.
    queue.leaveTracking.erase(it);
    lock.unlock();
    SendMessage(previous, WM_MOUSELEAVE, 0, 0);
    lock.lock();
}

bool RouteMouse(Msg& msg) {
    auto action = static_cast<MouseAction>(msg.wParam);
    Point p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    std::unique_lock<std::mutex> lock(Core::Get().mutex);
    Core& c = Core::Get();
    WindowRecord* top = c.Find(msg.hwnd);
    if (top == nullptr || !top->enabled || !top->visible || top->minimized) {
        return false;
    }
    ThreadQueue& queue = c.CurrentQueue();
    HWND target = nullptr;
    // Capture counts only for input to the top-level window that holds the capturing window; other
    // windows of the thread are hit-tested as usual.
    bool captured = queue.capture != nullptr && TopLevelLocked(c.Find(queue.capture)) == top;
    if (captured) {
        target = queue.capture;
    } else if (InRegion(top, p)) {
        target = TargetLocked(top, p);
    }
    if (target == nullptr) {
        SendLeaveIfTracked(queue, nullptr, lock);
        return false;
    }
    Point origin = OriginInTopLevelLocked(c.Find(target));
    Point client{p.x - origin.x, p.y - origin.y};
    Point screen{p.x + top->rect.left, p.y + top->rect.top};
    g_cursor.store(screen);
    lock.unlock();

    // A capturing window gets the input wherever the point lies, so it is not asked.
    LRESULT hit = captured ? HTCLIENT : SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // A transparent window (a static label) lets its parent answer for the point.
    while (hit == HTTRANSPARENT) {
        HWND parent = GetParent(target);
        if (parent == nullptr) {
            hit = HTNOWHERE;
            break;
        }
        target = parent;
        hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    lock.lock();
    // A hit-test handler may have destroyed the target while the lock was free.
    if (c.Find(target) == nullptr) {
        return false;
    }
    {
        // Computed afresh, as the target may now be an ancestor and handlers may have moved
        // windows.
        Point targetOrigin = OriginInTopLevelLocked(c.Find(target));
        client = Point{p.x - targetOrigin.x, p.y - targetOrigin.y};
    }
    if (hit != HTCLIENT) {
        // Outside the client area no window counts as under the mouse, so a tracked one gets its
        // leave message now.
        SendLeaveIfTracked(queue, nullptr, lock);
        if (hit == HTCAPTION && action == MouseAction::LeftDown) {
            // This message carries screen pixels, unlike the client messages below.
            msg =
                Msg{target, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), MAKELPARAM(screen.x, screen.y)};
            return true;
        }
        return false;
    }
    SendLeaveIfTracked(queue, target, lock);
    // The leave handler ran without the lock and may have destroyed the new target.
    if (c.Find(target) == nullptr) {
        return false;
    }

    UINT message = ClientMessage(action);
    if (action == MouseAction::LeftDown) {
        queue.buttons |= MK_LBUTTON;
        uint64_t now = CurrentClock().NowMilliseconds();
        // A double click needs a window that asked for it, the same window as the last press, at
        // most 500 ms between them and at most 2 pixels of movement on each axis.
        bool twice = c.Find(target)->doubleClicks && queue.lastClickWindow == target &&
                     now - queue.lastClickTime <= kDoubleClickMilliseconds &&
                     std::abs(client.x - queue.lastClickX) <= 2 && std::abs(client.y - queue.lastClickY) <= 2;
        if (twice) {
            message = WM_LBUTTONDBLCLK;
            // Forgetting the press makes a third one start over: presses at 1000, 1300 and 1500 ms
            // give down, double click, down.
            queue.lastClickWindow = nullptr;
        } else {
            queue.lastClickWindow = target;
            queue.lastClickTime = now;
            queue.lastClickX = client.x;
            queue.lastClickY = client.y;
        }
    } else if (action == MouseAction::LeftUp) {
        queue.buttons &= ~static_cast<WPARAM>(MK_LBUTTON);
    } else if (action == MouseAction::RightDown) {
        queue.buttons |= MK_RBUTTON;
    } else if (action == MouseAction::RightUp) {
        queue.buttons &= ~static_cast<WPARAM>(MK_RBUTTON);
    }
    // The button state is taken after the change, so a left press carries MK_LBUTTON and its
    // release does not.
    msg = Msg{target, message, queue.buttons, MAKELPARAM(client.x, client.y)};
    return true;
}

bool RouteKey(Msg& msg) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    Core& c = Core::Get();
    WindowRecord* top = c.Find(msg.hwnd);
    if (top == nullptr || !top->enabled) {
        return false;
    }
    ThreadQueue& queue = c.CurrentQueue();
    HWND target = top->handle;
    // Focus in another top-level window of the thread does not draw keys away from this one.
    if (WindowRecord* focus = c.Find(queue.focus); focus != nullptr && TopLevelLocked(focus) == top) {
        target = focus->handle;
    }
    bool up = (msg.lParam & kRawKeyUp) != 0;
    bool alt = (msg.lParam & kRawKeyAlt) != 0;
    UINT message = up ? WM_KEYUP : (alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // Bit 0 is a repeat count of 1; a release also sets bits 30 and 31, the previous-state and
    // transition bits of a Win32 key message.
    LPARAM flags = 1 | (alt ? kKeyAltDown : 0) | (up ? (LPARAM{3} << 30) : 0);
    msg = Msg{target, message, msg.wParam, flags};
    return true;
}

HWND TopLevelOf(HWND hwnd, Point client, Point& inTop) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    if (record == nullptr) {
        return nullptr;
    }
    Point origin = OriginInTopLevelLocked(record);
    inTop = Point{client.x + origin.x, client.y + origin.y};
    return TopLevelLocked(record)->handle;
}

}  // namespace

bool PostMouseInput(HWND hwnd, MouseAction action, Point client) {
    Point inTop;
    // The point is converted when posting, so a child that moves before the input is taken does
    // not shift it.
    HWND top = TopLevelOf(hwnd, client, inTop);
    return top != nullptr &&
           PostMessage(top, kRawMouse, static_cast<WPARAM>(action), MAKELPARAM(inTop.x, inTop.y));
}

bool PostClick(HWND hwnd, Point client) {
    // No release is posted when the press could not be.
    return PostMouseInput(hwnd, MouseAction::LeftDown, client) &&
           PostMouseInput(hwnd, MouseAction::LeftUp, client);
}

bool PostKeyInput(HWND hwnd, WPARAM virtualKey, bool down, bool alt) {
    HWND top = GetTopLevel(hwnd);
    return top != nullptr &&
           PostMessage(top, kRawKey, virtualKey, (down ? 0 : kRawKeyUp) | (alt ? kRawKeyAlt : 0));
}

bool PostKeyPress(HWND hwnd, WPARAM virtualKey, bool alt) {
    return PostKeyInput(hwnd, virtualKey, true, alt) && PostKeyInput(hwnd, virtualKey, false, alt);
}

bool PostMouseInputAtScreen(Point screen, MouseAction action) {
    HWND hit = WindowFromPoint(screen);
    if (hit == nullptr) {
        return false;
    }
    HWND top = GetTopLevel(hit);
    Rect r = GetWindowRect(top);
    return PostMessage(top, kRawMouse, static_cast<WPARAM>(action),
                       MAKELPARAM(screen.x - r.left, screen.y - r.top));
}

Point GetCursorPos() {
    Point pointer;
    if (DisplayHost* host = CurrentDisplayHost(); host != nullptr && host->PointerPosition(pointer)) {
        return pointer;
    }
    return g_cursor.load();
}

bool CancelMouseLeave(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    if (record == nullptr) {
        return false;
    }
    // Tracking lives in the queue of the window's own thread, so this works from other threads as
    // well.
    ThreadQueue* queue = Core::Get().QueueOf(record->threadId);
    return queue != nullptr && std::erase(queue->leaveTracking, hwnd) > 0;
}

namespace input {

bool IsRawInput(const Msg& msg) {
    return msg.message == kRawMouse || msg.message == kRawKey || msg.message == kHostMove;
}

bool Route(Msg& msg) {
    if (msg.message == kHostMove) {
        Rect r = GetWindowRect(msg.hwnd);
        int x = GET_X_LPARAM(msg.lParam), y = GET_Y_LPARAM(msg.lParam);
        // A window already at the point is not moved again. A move keeps the size, and the message
        // ends here because there is nothing to dispatch.
        if (GetParent(msg.hwnd) == nullptr && (x != r.left || y != r.top)) {
            MoveWindow(msg.hwnd, Rect{x, y, x + r.Width(), y + r.Height()}, false);
        }
        return false;
    }
    return msg.message == kRawMouse ? RouteMouse(msg) : RouteKey(msg);
}

bool PostHostMove(HWND topLevel, Point screen) {
    return PostMessage(topLevel, kHostMove, 0, MAKELPARAM(screen.x, screen.y));
}

}  // namespace input
}  // namespace plat
