/*
 * Supplies a real parent window for control tests and the means to observe it: the window
 * procedure stores each WM_COMMAND and fills the background, the pump runs messages until a
 * condition holds, and the probe reads pixels from the window's image. Painting depends on
 * messages, so a test pumps before it probes.
 */
#include "tests/skin/ControlsTestSupport.h"

#include <cstdlib>

namespace velmora::test {

ParentWindow::ParentWindow(const plat::Rect& rect) {
    plat::WindowSpec spec;
    spec.className = "SkinTestParent";
    spec.rect = rect;
    spec.visible = true;
    hwnd = plat::CreateWindow(
        spec, [this](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            if (m == plat::WM_COMMAND) {
                commands.push_back(Command{plat::LOWORD(w), plat::HIWORD(w)});
                return 0;
            }
            if (m == plat::WM_PAINT) {
                plat::PAINTSTRUCT ps;
                plat::DC* dc = plat::BeginPaint(h, ps);
                dc->FillRect(plat::GetClientRect(h), kParentColour);
                plat::EndPaint(h, ps);
                return 0;
            }
            return plat::DefWindowProc(h, m, w, l);
        });
}

ParentWindow::~ParentWindow() {
    if (plat::IsWindow(hwnd)) {
        plat::DestroyWindow(hwnd);
    }
}

bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        // Messages run before the condition is tested, so one that pending messages make true
        // succeeds on the first pass without a sleep.
        plat::RunUntilIdle();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

plat::COLORREF Probe(plat::HWND window, int x, int y) {
    plat::HWND top = plat::GetTopLevel(window);
    const plat::Rect topRect = plat::GetWindowRect(top);
    // The image starts at the top-level window's corner, so the screen point is made relative to
    // it: with that window at (50, 50), screen point (61, 66) reads pixel (11, 16).
    const plat::Point screen = plat::ClientToScreen(window, plat::Point{x, y});
    return plat::WindowImage(top).GetPixel(screen.x - topRect.left, screen.y - topRect.top);
}

void ExportPreview(plat::HWND topLevel, const std::string& name) {
    if (const char* folder = std::getenv("VELMORA_PREVIEW_DIR")) {
        (void)plat::ExportWindowPng(topLevel, std::string(folder) + "/" + name + ".png");
    }
}

}  // namespace velmora::test
