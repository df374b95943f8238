#pragma once
// Helpers for the tests of pages in real browser views: a red window to show them on, and a
// bounded wait long enough for a browser process to start and draw on a loaded machine.
#include <chrono>

#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat::test {

inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// Pumps the calling thread's messages until `done` or twenty seconds have passed.
template <typename Condition>
bool PumpUntilBrowser(Condition done) {
    return PumpUntil(done, std::chrono::seconds(20));
}

// Paints the whole window red; any other message goes to DefWindowProc.
inline LRESULT PaintRedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        DC* dc = BeginPaint(h, ps);
        dc->FillRect(GetClientRect(h), kRed);
        EndPaint(h, ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

}  // namespace plat::test
