/*
 * Supplies the fallback behaviour for messages that a window's own procedure passes on. Several
 * cases work by sending a further message, so a window can step in on the way: Alt+F4 on a child
 * becomes SC_CLOSE at the top-level window, then WM_CLOSE, and only then DestroyWindow. Messages
 * without a case return 0.
 */
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Region.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowCore.h"

namespace plat {

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off, since the system may use them: 0xF063 is handled
            // as 0xF060.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                case SC_KEYMENU: {
                    const Rect r = GetWindowRect(GetTopLevel(hwnd));
                    TrackSystemMenu(hwnd, Point{r.left, r.top});
                    break;
                }
            }
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kKeyAltDown) != 0) {
                SendMessage(GetTopLevel(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (wParam == VK_SPACE && (lParam & kKeyAltDown) != 0) {
                SendMessage(GetTopLevel(hwnd), WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
            }
            return 0;
        case WM_NCHITTEST: {
            // lParam holds screen coordinates. The answer here is HTCLIENT or HTNOWHERE, so a
            // window that wants to be dragged must return HTCAPTION itself.
            Point p = ScreenToClient(hwnd, Point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            Rect client = GetClientRect(hwnd);
            if (!PtInRect(client, p)) {
                return HTNOWHERE;
            }
            Region shape;
            if (GetWindowRegion(hwnd, shape) && !shape.Contains(p.x, p.y)) {
                return HTNOWHERE;
            }
            return HTCLIENT;
        }
        case WM_NCLBUTTONDOWN:
            if (wParam == static_cast<WPARAM>(HTCAPTION)) {
                // Without a display host the press is ignored.
                if (DisplayHost* host = CurrentDisplayHost()) {
                    host->BeginDrag(GetTopLevel(hwnd));
                }
            }
            return 0;
        case WM_SETICON:
            return reinterpret_cast<LRESULT>(
                icons::StoreWindowIcon(hwnd, wParam, reinterpret_cast<HICON>(lParam)));
        case WM_SETTEXT:
            // A null lParam stores an empty text.
            return core::StoreWindowText(hwnd, lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"")
                       ? 1
                       : 0;
        case WM_PAINT:
            // Marks the window as painted without drawing, or WM_PAINT would keep coming.
            ValidateRect(hwnd, nullptr);
            return 0;
        default:
            return 0;
    }
}

}  // namespace plat
