/*
 * Implements the label's window procedure: it paints the window text over a background the parent
 * may choose, and reports clicks to the parent. It keeps no state of its own, reading style and
 * text from the window when needed. SS_NOTIFY governs both mouse paths: without it the label is
 * transparent to hit-testing and sends no click notifications.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/Paint.h"

namespace plat {
namespace {

uint32_t TextFormat(uint32_t style) {
    uint32_t format = 0;
    // The low two bits are compared as one value, not tested as flags; values other than centre
    // and right draw left-aligned.
    if ((style & 0x3) == SS_CENTER) {
        format |= DT_CENTER;
    } else if ((style & 0x3) == SS_RIGHT) {
        format |= DT_RIGHT;
    }
    if (style & SS_CENTERIMAGE) {
        format |= DT_VCENTER | DT_SINGLELINE;
    }
    if (style & SS_ENDELLIPSIS) {
        format |= DT_END_ELLIPSIS | DT_SINGLELINE;
    }
    // Vertical centring and the ellipsis each force a single line, so only labels with neither
    // style wrap at words.
    if ((format & DT_SINGLELINE) == 0) {
        format |= DT_WORDBREAK;
    }
    return format;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(hwnd, ps);
    if (dc == nullptr) {
        return;
    }
    Rect client = GetClientRect(hwnd);
    // The default colours are set before the parent is asked, so its WM_CTLCOLORSTATIC handler can
    // override them on the same DC. Without a parent or a returned brush, the button face colour
    // fills the background.
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    const Brush* brush = nullptr;
    if (HWND parent = GetParent(hwnd)) {
        brush = BrushFromResult(
            SendMessage(parent, WM_CTLCOLORSTATIC, ToWParam(dc), reinterpret_cast<LPARAM>(hwnd)));
    }
    if (brush != nullptr) {
        dc->FillRect(client, *brush);
    } else {
        dc->FillRect(client, GetSysColor(COLOR_BTNFACE));
    }
    std::wstring text = GetWindowText(hwnd);
    if (!text.empty()) {
        dc->DrawText(text, client, TextFormat(GetWindowStyle(hwnd)));
    }
    EndPaint(hwnd, ps);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A label with the notify style tells its parent of clicks, as a button does.
            if ((GetWindowStyle(hwnd) & SS_NOTIFY) != 0) {
                if (HWND parent = GetParent(hwnd)) {
                    const uint16_t code = message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK;
                    SendMessage(parent, WM_COMMAND, MAKEWPARAM(LOWORD(GetDlgCtrlID(hwnd)), code),
                                reinterpret_cast<LPARAM>(hwnd));
                }
            }
            return 0;
        case WM_NCHITTEST:
            if ((GetWindowStyle(hwnd) & SS_NOTIFY) == 0) {
                return HTTRANSPARENT;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat
