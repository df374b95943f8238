/*
 * Turns raw mouse, keyboard and focus messages into button clicks and paints the result.
 * ButtonProc records a press in a per-window ButtonState kept in States(), SetPushed asks for a
 * repaint when the pushed look changes, and a completed press ends in Click, which updates the
 * check and then notifies the parent. Click comes last on its paths through ButtonProc, because
 * the parent's handler may destroy the button. WM_NCDESTROY drops the state.
 */
#include "platform/ui/ControlState.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Region.h"

namespace plat {
namespace {

struct ButtonState {
    // Only the look: dragging out clears it while the press goes on, and BM_SETSTATE can change it
    // with no press at all.
    bool pushed = false;      // BST_PUSHED: drawn pressed
    bool mousePress = false;  // a left press on the button is in progress
    bool keyPress = false;    // the space key went down on the button
    bool checked = false;
};

ControlStates<ButtonState>& States() {
    static ControlStates<ButtonState> states;
    return states;
}

uint32_t TypeOf(HWND hwnd) {
    return GetWindowStyle(hwnd) & BS_TYPEMASK;
}

void SetPushed(HWND hwnd, bool pushed) {
    bool changed = false;
    // The lambda runs with the store's mutex held, so it must not call States() itself; the
    // repaint request waits until the lock is released.
    States().Update(hwnd, [&](ButtonState& s) {
        changed = s.pushed != pushed;
        s.pushed = pushed;
    });
    if (changed) {
        InvalidateRect(hwnd, nullptr);
    }
}

bool Inside(HWND hwnd, LPARAM lParam) {
    // While the capture is held the pointer can be left of or above the client area, so the
    // coordinates are read as signed: x may be -5.
    Point p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!PtInRect(GetClientRect(hwnd), p)) {
        return false;
    }
    Region shape;
    return !GetWindowRegion(hwnd, shape) || shape.Contains(p.x, p.y);
}

void Click(HWND hwnd) {
    uint32_t type = TypeOf(hwnd);
    // The check changes before the notification, so a parent that sends BM_GETCHECK from its
    // handler gets the new value. A BS_CHECKBOX is not toggled here, though BM_SETCHECK accepts
    // it.
    if (type == BS_AUTOCHECKBOX) {
        SendMessage(hwnd, BM_SETCHECK, States().Get(hwnd).checked ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (HWND parent = GetParent(hwnd)) {
        // Command notifications carry only the low 16 bits of the id.
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(LOWORD(GetDlgCtrlID(hwnd)), BN_CLICKED),
                    reinterpret_cast<LPARAM>(hwnd));
    }
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(hwnd, ps);
    if (dc == nullptr) {
        return;
    }
    ButtonState state = States().Get(hwnd);
    Rect client = GetClientRect(hwnd);
    if (TypeOf(hwnd) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = GetDlgCtrlID(hwnd);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (state.pushed ? ODS_SELECTED : 0u) | (IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED) |
                         (GetFocus() == hwnd ? ODS_FOCUS : 0u);
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = client;
        HWND parent = GetParent(hwnd);
        auto record = reinterpret_cast<LPARAM>(&item);
        // The parent is asked first; if it answers 0, or there is no parent, the same record goes
        // to the button as OCM_DRAWITEM, so a derived control can draw itself.
        if (parent == nullptr || SendMessage(parent, WM_DRAWITEM, item.CtlID, record) == 0) {
            SendMessage(hwnd, OCM_DRAWITEM, item.CtlID, record);
        }
    } else {
        bool down = state.pushed || state.checked;
        dc->FillRect(client, GetSysColor(down ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc->FrameRect(client, GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : RGB(160, 160, 160));
        dc->DrawText(GetWindowText(hwnd), client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    EndPaint(hwnd, ps);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            SetCapture(hwnd);
            States().Update(hwnd, [](ButtonState& s) { s.mousePress = true; });
            SetPushed(hwnd, true);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd && States().Get(hwnd).mousePress) {
                SetPushed(hwnd, Inside(hwnd, lParam));
            }
            return 0;
        case WM_LBUTTONUP: {
            if (GetCapture() != hwnd) {
                return 0;
            }
            ButtonState before = States().Update(hwnd, [](ButtonState& s) { s.mousePress = false; });
            ReleaseCapture();
            // before.pushed still holds the look left by the last move, since that update cleared
            // only mousePress, and Inside checks the release point. Press, drag out, release:
            // pushed is false and nothing is clicked.
            bool click = before.pushed && Inside(hwnd, lParam);
            SetPushed(hwnd, false);
            if (click) {
                Click(hwnd);
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && !States().Get(hwnd).mousePress) {
                States().Update(hwnd, [](ButtonState& s) { s.keyPress = true; });
                SetPushed(hwnd, true);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE) {
                bool wasKeyPress = false;
                ButtonState now = States().Update(hwnd, [&](ButtonState& s) {
                    wasKeyPress = s.keyPress;
                    s.keyPress = false;
                });
                // A mouse click made while space was held has already cleared pushed, so the key
                // release does not click a second time.
                if (wasKeyPress && now.pushed) {
                    SetPushed(hwnd, false);
                    Click(hwnd);
                }
            }
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus cancels a press: a later button release finds no capture and a
            // later space release finds keyPress false, so neither clicks.
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            States().Update(hwnd, [](ButtonState& s) {
                s.mousePress = false;
                s.keyPress = false;
            });
            SetPushed(hwnd, false);
            return 0;
        case WM_SETFOCUS:
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr);
            return 0;
        case BM_GETCHECK:
            return States().Get(hwnd).checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK: {
            uint32_t type = TypeOf(hwnd);
            // Other types end up unchecked whatever wParam says. The parent is not notified.
            bool checkable = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON;
            States().Update(hwnd, [&](ButtonState& s) { s.checked = checkable && wParam == BST_CHECKED; });
            InvalidateRect(hwnd, nullptr);
            return 0;
        }
        case BM_GETSTATE: {
            ButtonState s = States().Get(hwnd);
            LRESULT state = s.checked ? BST_CHECKED : 0;
            state |= s.pushed ? BST_PUSHED : 0;
            state |= GetFocus() == hwnd ? BST_FOCUS : 0;
            return state;
        }
        case BM_SETSTATE:
            SetPushed(hwnd, wParam != 0);
            return 0;
        case BM_CLICK:
            Click(hwnd);
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_NCDESTROY:
            States().Erase(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat
