/*
 * Compares what the X screen shows with what a window painted, polling until they agree or time
 * runs out. ShareEqual gives the measure, WhenShownAsPainted repeats it from a timer on a hidden
 * message-only window, and ShowBoxOverWindow chains two such watches through the modal hook: first
 * the main window, then the box. The result arrives in a callback, so the watched window's thread
 * must keep dispatching messages.
 */
#include "tests/support/ShownAsPainted.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Window.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XScreen.h"

namespace velmora::test {

double ShareEqual(const plat::Image& screen, const plat::Image& painted, const plat::Region& shape) {
    // Images that are missing or differ in size count as nothing equal; the watch below relies on
    // this when it passes an empty image for a dump it did not take.
    if (screen.IsNull() || painted.IsNull() || screen.Width() != painted.Width() ||
        screen.Height() != painted.Height()) {
        return 0;
    }
    long inside = 0, equal = 0;
    for (int y = 0; y < painted.Height(); ++y) {
        for (int x = 0; x < painted.Width(); ++x) {
            if (!shape.IsEmpty() && !shape.Contains(x, y)) {
                continue;
            }
            ++inside;
            equal += screen.GetPixel(x, y) == painted.GetPixel(x, y) ? 1 : 0;
        }
    }
    // With nothing inside the shape the share is 0, not a match. For 100 by 100 pixels and an
    // empty shape, 9,500 equal ones give 0.95, which just reaches kMostPixels.
    return inside == 0 ? 0 : static_cast<double>(equal) / static_cast<double>(inside);
}

void WhenShownAsPainted(plat::HWND window, const std::string& name, int seconds,
                        std::function<void(double share)> done) {
    // The deadline, like the other values the handler uses, is captured by copy, because the ticks
    // come after this function has returned.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    plat::WindowSpec spec;
    spec.className = "ShownAsPaintedWatch";
    spec.messageOnly = true;
    // Timers come after every pending paint of the thread, so the image is the finished one.
    const plat::HWND watch = plat::CreateWindow(
        spec, [=](plat::HWND self, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
            if (message != plat::WM_TIMER) {
                return plat::DefWindowProc(self, message, wParam, lParam);
            }
            const plat::Image painted = plat::WindowImage(window).Clone();
            plat::Region shape;
            plat::GetWindowRegion(window, shape);
            // The root window read directly, and as a screenshot tool reads it.
            const plat::Rect place = plat::GetWindowRect(window);
            const plat::Image screen = CaptureScreenArea(place);
            const double direct = ShareEqual(screen, painted, shape);
            const bool late = std::chrono::steady_clock::now() >= end;
            // The xwd dump is skipped while the direct reading already fails and time is left. At
            // the deadline it is taken regardless, so that the failure message has both figures.
            const plat::Image dumped =
                direct < kMostPixels && !late ? plat::Image() : CaptureScreenAreaWithXwd(place);
            const double dumpedShare = ShareEqual(dumped, painted, shape);
            // Both readings must agree: 0.97 read directly and 0.40 in the dump give 0.40, and the
            // watch goes on.
            const double share = std::min(direct, dumpedShare);
            if (share < kMostPixels && !late) {
                return plat::LRESULT{0};
            }
            plat::KillTimer(self, 1);
            if (share < kMostPixels) {
                std::fprintf(stderr, "%s: %.3f of the pixels equal on the screen, %.3f in its xwd dump\n",
                             name.c_str(), direct, dumpedShare);
                (void)screen.SavePng((SandboxDir() / (name + "-screen.png")).string());
                (void)dumped.SavePng((SandboxDir() / (name + "-xwd.png")).string());
                (void)painted.SavePng((SandboxDir() / (name + "-painted.png")).string());
            }
            plat::DestroyWindow(self);
            done(share);
            return plat::LRESULT{0};
        });
    plat::SetTimer(watch, 1, 50);
}

BoxOverWindow ShowBoxOverWindow(const std::function<void()>& runMain,
                                const std::function<void(plat::HWND main)>& openBox,
                                const std::string& name) {
    BoxOverWindow shares;
    plat::HWND main = nullptr;
    plat::HWND giveUp = nullptr;
    // The first window the hook receives is taken as the main one, and any later one as the box.
    plat::SetModalHook([&](plat::HWND window) {
        if (main == nullptr) {
            main = window;
            WhenShownAsPainted(window, name + "-window", 20, [&, window](double share) {
                shares.window = share;
                // Reached after a timeout too, so the box is opened even when the main window's
                // share stayed low.
                openBox(window);
                // A box that never opens must not keep the main window running.
                plat::WindowSpec spec;
                spec.className = "BoxOverWindowGiveUp";
                spec.messageOnly = true;
                giveUp = plat::CreateWindow(
                    spec, [window](plat::HWND self, plat::UINT message, plat::WPARAM w, plat::LPARAM l) {
                        if (message == plat::WM_TIMER) {
                            // Ending the main window lets runMain return; `shares.box` then keeps
                            // its initial 0, which a test sees as not shown.
                            plat::EndModal(window, plat::IDCANCEL);
                        }
                        return plat::DefWindowProc(self, message, w, l);
                    });
                plat::SetTimer(giveUp, 1, 30000);
            });
            return;
        }
        WhenShownAsPainted(window, name + "-box", 20, [&, window](double share) {
            shares.box = share;
            // The box is ended before the window under it, whose end lets runMain return.
            plat::EndModal(window, plat::IDCANCEL);
            plat::EndModal(main, plat::IDCANCEL);
        });
    });
    runMain();
    // The hook refers to this function's locals, so it must be cleared before they go.
    plat::SetModalHook(nullptr);
    // Still null when the main window's watch never finished; otherwise the timer window outlives
    // the modal run and is removed here.
    if (giveUp != nullptr) {
        plat::DestroyWindow(giveUp);
    }
    return shares;
}

}  // namespace velmora::test
