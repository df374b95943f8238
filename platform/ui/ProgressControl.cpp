/*
 * Implements the progress bar's window procedure over a per-window record of range, position and
 * step. Messages read or change the record through States(); a change of range or position also
 * invalidates the window, and the bar is drawn later, in WM_PAINT, from a copy of the record.
 * Setting or shifting the position clamps it to the range, while PBM_STEPIT wraps around. The
 * record is dropped at WM_NCDESTROY.
 */
#include <algorithm>

#include "platform/ui/ControlState.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Paint.h"

namespace plat {
namespace {

struct ProgressState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int step = 10;
};

ControlStates<ProgressState>& States() {
    static ControlStates<ProgressState> states;
    return states;
}

// std::clamp needs its low bound not above its high one, so a reversed range is treated as a
// single point: 50..10 pins every position to 50.
int Clamp(const ProgressState& s, int position) {
    return std::clamp(position, s.minimum, std::max(s.minimum, s.maximum));
}

LRESULT SetPosition(HWND hwnd, int position) {
    int previous = 0;
    States().Update(hwnd, [&](ProgressState& s) {
        previous = s.position;
        s.position = Clamp(s, position);
    });
    InvalidateRect(hwnd, nullptr);
    return previous;
}

LRESULT SetRange(HWND hwnd, int minimum, int maximum) {
    LRESULT previous = 0;
    States().Update(hwnd, [&](ProgressState& s) {
        previous = MAKELPARAM(s.minimum, s.maximum);
        s.minimum = minimum;
        s.maximum = maximum;
        // The old position may lie outside the new range: 80 becomes 50 when the range shrinks to
        // 0..50.
        s.position = Clamp(s, s.position);
    });
    InvalidateRect(hwnd, nullptr);
    return previous;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    DC* dc = BeginPaint(hwnd, ps);
    if (dc == nullptr) {
        return;
    }
    ProgressState s = States().Get(hwnd);
    Rect client = GetClientRect(hwnd);
    dc->FillRect(client, GetSysColor(COLOR_BTNFACE));
    int span = s.maximum - s.minimum;
    // An empty or reversed range draws no bar, which also keeps the division below from dividing
    // by zero.
    if (span > 0) {
        // The product is taken in 64 bits because width times position can overflow an int. A 200
        // pixel wide bar at 25 in 0..100 fills 200 * 25 / 100 = 50 pixels.
        int filled = static_cast<int>(static_cast<int64_t>(client.Width()) * (s.position - s.minimum) / span);
        dc->FillRect(Rect{client.left, client.top, client.left + filled, client.bottom}, RGB(6, 176, 37));
    }
    if (GetWindowStyle(hwnd) & WS_BORDER) {
        dc->FrameRect(client, RGB(188, 188, 188));
    }
    EndPaint(hwnd, ps);
}

}  // namespace

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PBM_SETRANGE:
            // Both limits arrive as unsigned 16-bit words; negative or larger ones need
            // PBM_SETRANGE32.
            return SetRange(hwnd, static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam))),
                            static_cast<int>(HIWORD(static_cast<uintptr_t>(lParam))));
        case PBM_SETRANGE32:
            return SetRange(hwnd, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
        case PBM_GETRANGE: {
            ProgressState s = States().Get(hwnd);
            return wParam != 0 ? s.minimum : s.maximum;
        }
        case PBM_SETPOS:
            return SetPosition(hwnd, static_cast<int>(static_cast<intptr_t>(wParam)));
        case PBM_DELTAPOS:
            return SetPosition(hwnd,
                               States().Get(hwnd).position + static_cast<int>(static_cast<intptr_t>(wParam)));
        case PBM_GETPOS:
            return States().Get(hwnd).position;
        case PBM_SETSTEP: {
            int previous = 0;
            States().Update(hwnd, [&](ProgressState& s) {
                previous = s.step;
                s.step = static_cast<int>(static_cast<intptr_t>(wParam));
            });
            return previous;
        }
        case PBM_STEPIT: {
            int previous = 0;
            States().Update(hwnd, [&](ProgressState& s) {
                previous = s.position;
                // In 0..100 with step 10, position 95 gives next = 105 and wraps to 0 + 5 % 100 =
                // 5, while 90 stops at exactly 100. A negative step that passes the minimum lands
                // on the maximum. The std::max keeps the modulo valid when the range is empty.
                int next = s.position + s.step;
                // Past the end the bar starts over, as the native control does.
                s.position = next > s.maximum
                                 ? s.minimum + (next - s.maximum) % std::max(1, s.maximum - s.minimum)
                             : next < s.minimum ? s.maximum
                                                : next;
            });
            InvalidateRect(hwnd, nullptr);
            return previous;
        }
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
