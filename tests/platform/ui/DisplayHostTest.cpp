// The GTK display host on a real X server (run under Xvfb): windows appear with their shape and
// pixels, a click at a screen point reaches the window under it, a press on a caption area drags
// the window, and a destroyed window leaves the screen for good.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Region.h"
#include "platform/ui/gtk/GtkDisplayHost.h"
#include "tests/platform/ui/UiTestWindows.h"
#include "tests/support/XScreen.h"

namespace plat {
namespace {

using test::kScreenWait;
using test::PumpUntil;
using test::TopWindow;

LRESULT PaintRed(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        DC* dc = BeginPaint(h, ps);
        dc->FillRect(GetClientRect(h), RGB(255, 0, 0));
        EndPaint(h, ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class DisplayHostTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartDisplayHost()) << "no X display"; }
    void TearDown() override { StopDisplayHost(); }
};

TEST_F(DisplayHostTest, AShapedWindowAppearsWithItsShapeAndPixels) {
    TopWindow top(Rect{100, 100, 300, 200}, PaintRed);
    Region shape(Rect{0, 0, 100, 100});
    shape.Union(Region(Rect{150, 0, 200, 50}));
    SetWindowRegion(top.hwnd, &shape);

    DisplayHost::Presentation shown;
    ASSERT_TRUE(PumpUntil(
        [&] {
            return CurrentDisplayHost()->Describe(top.hwnd, shown) && shown.shown && !shown.shape.empty();
        },
        kScreenWait));
    EXPECT_EQ(shown.screenRect.left, 100);
    EXPECT_EQ(shown.screenRect.top, 100);
    EXPECT_EQ(shown.screenRect.Width(), 200);
    EXPECT_EQ(shown.screenRect.Height(), 100);
    Region onScreen;
    for (const Rect& r : shown.shape) {
        onScreen.Union(Region(r));
    }
    EXPECT_EQ(onScreen, shape);

    ASSERT_TRUE(PumpUntil(
        [&] {
            return CurrentDisplayHost()->ScreenPixel(Point{150, 150}) == RGB(255, 0, 0);
        },
        kScreenWait));
    EXPECT_NE(CurrentDisplayHost()->ScreenPixel(Point{220, 180}), RGB(255, 0, 0));  // a hole in the shape
    EXPECT_EQ(CurrentDisplayHost()->ScreenPixel(Point{270, 120}), RGB(255, 0, 0));

    // Hiding takes it off the screen.
    ShowWindow(top.hwnd, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return CurrentDisplayHost()->Describe(top.hwnd, shown) && !shown.shown; },
                          kScreenWait));
}

TEST_F(DisplayHostTest, AClickAtAScreenPointReachesTheChildUnderIt) {
    TopWindow top(Rect{400, 300, 700, 500}, PaintRed);
    std::vector<std::pair<int, UINT>> received;
    auto recorder = [&](int which) {
        return [&received, which](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) {
                received.emplace_back(which, m);
            }
            return PaintRed(h, m, w, l);
        };
    };
    WindowSpec spec;
    spec.className = "Child";
    spec.parent = top.hwnd;
    spec.visible = true;
    spec.rect = Rect{10, 10, 110, 110};
    CreateWindow(spec, recorder(1));
    spec.rect = Rect{150, 10, 250, 110};
    CreateWindow(spec, recorder(2));
    DisplayHost::Presentation shown;
    ASSERT_TRUE(PumpUntil([&] { return CurrentDisplayHost()->Describe(top.hwnd, shown) && shown.shown; },
                          kScreenWait));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return CurrentDisplayHost()->ScreenPixel(Point{600, 350}) == RGB(255, 0, 0);
        },
        kScreenWait));

    // The second child lies at screen (550..650, 310..410).
    ASSERT_EQ(std::system("xdotool mousemove 600 350 click 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 2; }, kScreenWait));
    EXPECT_EQ(received[0], std::make_pair(2, static_cast<UINT>(WM_LBUTTONDOWN)));
    EXPECT_EQ(received[1], std::make_pair(2, static_cast<UINT>(WM_LBUTTONUP)));
    EXPECT_EQ(GetCursorPos().x, 600);
    EXPECT_EQ(GetCursorPos().y, 350);
}

// A change made on another thread while a window is destroyed (a box on a worker enabling its
// owner again as the owner closes) can reach the host after it removed the window: the change
// must not bring the window back.
TEST_F(DisplayHostTest, AChangeFromAnotherThreadDuringTheDestructionBringsNoWindowBack) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    WindowSpec spec;
    spec.className = "Going";
    spec.rect = Rect{200, 200, 400, 300};
    spec.visible = true;
    HWND window = CreateWindow(spec, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY) {
            // The host's thread is held, so this change waits behind the removal; then both run.
            std::thread([h] { EnableWindow(h, false); }).join();
            release.set_value();
            gtkhost::OnGtkThreadAndWait<bool>([] { return true; });
        }
        return PaintRed(h, m, w, l);
    });
    ASSERT_TRUE(PumpUntil(
        [&] {
            return CurrentDisplayHost()->ScreenPixel(Point{300, 250}) == RGB(255, 0, 0);
        },
        kScreenWait));
    ASSERT_EQ(velmora::test::MappedTopLevelWindows().size(), 1u);

    gtkhost::OnGtkThread([released] { released.wait(); });
    DestroyWindow(window);
    // The host's thread answers after all it was asked before.
    EXPECT_NE(CurrentDisplayHost()->ScreenPixel(Point{300, 250}), RGB(255, 0, 0));
    EXPECT_TRUE(velmora::test::MappedTopLevelWindows().empty());
}

TEST_F(DisplayHostTest, PressingACaptionAreaDragsTheWindow) {
    std::vector<Point> moves;
    bool pressed = false;
    TopWindow top(Rect{800, 600, 1000, 700}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NCHITTEST) {
            return HTCAPTION;
        }
        if (m == WM_NCLBUTTONDOWN) {
            pressed = true;
        }
        if (m == WM_MOVE) {
            moves.push_back(Point{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        }
        return PaintRed(h, m, w, l);
    });
    ASSERT_TRUE(PumpUntil(
        [&] {
            return CurrentDisplayHost()->ScreenPixel(Point{900, 650}) == RGB(255, 0, 0);
        },
        kScreenWait));
    // The window's thread keeps pumping while the mouse moves, as it does in a program.
    const auto xdotool = [&](const char* command) {
        int status = -1;
        std::atomic<bool> finished{false};
        std::thread mouse([&] {
            status = std::system(command);
            finished = true;
        });
        PumpUntil([&] { return finished.load(); }, kScreenWait);
        mouse.join();
        return status;
    };
    ASSERT_EQ(xdotool("xdotool mousemove 810 610 mousedown 1"), 0);
    // The user moves once the drag has begun: the press has reached the window, and the host's
    // thread, which answers after the drag's start, has answered.
    ASSERT_TRUE(PumpUntil([&] { return pressed; }, kScreenWait));
    CurrentDisplayHost()->ScreenPixel(Point{0, 0});
    ASSERT_EQ(xdotool("xdotool mousemove 840 630 sleep 0.2 mousemove 860 650 sleep 0.2 mouseup 1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return GetWindowRect(top.hwnd).left == 850; }, kScreenWait));
    EXPECT_EQ(GetWindowRect(top.hwnd).top, 640);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().x, 850);
    EXPECT_EQ(moves.back().y, 640);
}

}  // namespace
}  // namespace plat
