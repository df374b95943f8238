#pragma once
// The window tree: parents and children, rectangles, visibility, enabling, z-order, focus,
// mouse capture and the invalidate-and-paint cycle. Queries may come from any thread; changes
// that send messages (WM_SHOWWINDOW, WM_ENABLE, WM_SIZE, WM_SETFOCUS...) send them the Win32 way,
// so from another thread they wait for the owner.
// Coordinates: a child's rectangle is in its parent's client pixels, a top-level window's in
// screen pixels; windows have no frame, so the client area is the whole window.
#include "platform/ui/Window.h"

namespace plat {

struct Point {
    int x = 0, y = 0;
};
inline bool PtInRect(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

HWND GetParent(HWND hwnd);
// The top-level window that holds `hwnd` (itself when it is one).
HWND GetTopLevel(HWND hwnd);
// Direct children, topmost first (children are created below their older siblings).
std::vector<HWND> GetChildren(HWND hwnd);

Rect GetWindowRect(HWND hwnd);  // in screen pixels
Rect GetClientRect(HWND hwnd);  // (0, 0, width, height)
// Places the window (parent's client pixels, or screen for top-level); WM_MOVE and WM_SIZE when
// they change; repaints when `repaint`.
bool MoveWindow(HWND hwnd, const Rect& rect, bool repaint = true);
Point ClientToScreen(HWND hwnd, Point p);
Point ScreenToClient(HWND hwnd, Point p);

// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMINIMIZED, SW_RESTORE. Returns whether
// the window was visible before. Message-only windows never show.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);  // itself and every ancestor shown
bool HasVisibleStyle(HWND hwnd);  // itself shown, whatever its ancestors
bool IsIconic(HWND hwnd);
// Returns whether the window was disabled before; on a change WM_ENABLE is sent (from the owning
// thread) or posted (from another thread, which does not wait). Any thread may disable any window
// (a modal box disables its owner, which may belong to another thread); the state changes at once.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
// Brings a top-level window above the others, or a child above its siblings.
bool BringWindowToTop(HWND hwnd);

// Focus and capture are per thread, as in Win32. SetFocus sends WM_KILLFOCUS and WM_SETFOCUS
// and returns the window that had the focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// While a window has the capture, the mouse input of its top-level window goes to it.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
// Asks for one WM_MOUSELEAVE when the mouse next leaves the window (TrackMouseEvent TME_LEAVE).
bool TrackMouseLeave(HWND hwnd);

// The visible window at a screen point: topmost top-level window whose region holds the point,
// then its deepest visible, enabled child whose region holds it. Message-only windows never.
HWND WindowFromPoint(Point screen);
// The deepest visible child of `parent` at a point in its client pixels (`parent` when none).
HWND ChildWindowFromPoint(HWND parent, Point client);

// Marks an area (client pixels; nullptr for all) to be painted: WM_PAINT comes when the owning
// thread has nothing else queued.
bool InvalidateRect(HWND hwnd, const Rect* rect);
bool ValidateRect(HWND hwnd, const Rect* rect);
// The invalid area's bounds; false when the window needs no painting.
bool GetUpdateRect(HWND hwnd, Rect& rect);
// Sends WM_PAINT at once when the window has an invalid area (owning thread only).
bool UpdateWindow(HWND hwnd);

}  // namespace plat
