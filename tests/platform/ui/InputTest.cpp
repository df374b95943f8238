// Input routing through the window tree: hit-testing with regions, transparent labels, caption
// answers, capture, leave tracking, double clicks and keys.
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Region.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat {
namespace {

using test::TopWindow;

// A child window that records the mouse messages it gets.
struct Recorder {
    std::vector<UINT> messages;
    std::vector<Point> points;
    HWND hwnd = nullptr;
    // The window procedure captures `this`, so a Recorder has to stay at one address for as long
    // as mouse messages can reach its window; copying or moving it would leave the procedure
    // writing to the old object.
    Recorder(HWND parent, const Rect& rect, bool doubleClicks = false) {
        WindowSpec spec;
        spec.className = "Recorder";
        spec.parent = parent;
        spec.rect = rect;
        spec.visible = true;
        spec.doubleClicks = doubleClicks;
        hwnd = CreateWindow(spec, [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // By message number the range runs from the move through the left button's press,
            // release and double click to the right button's press and release. The points are
            // client coordinates, read from the two signed halves of lParam.
            if (m >= WM_MOUSEMOVE && m <= WM_RBUTTONUP) {
                messages.push_back(m);
                points.push_back(Point{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            } else if (m == WM_MOUSELEAVE) {
                // No point is stored for a leave, so after one the two lists no longer match index
                // by index.
                messages.push_back(m);
            }
            return DefWindowProc(h, m, w, l);
        });
    }
};

TEST(Input, ReachesTheDeepestShownEnabledChildInsideItsRegion) {
    std::vector<std::pair<UINT, WPARAM>> topSeen;
    TopWindow top(Rect{100, 100, 400, 300}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NCHITTEST) {
            // The background drags the window, as the skinned windows answer.
            return DefWindowProc(h, m, w, l) == HTCLIENT ? HTCAPTION : HTNOWHERE;
        }
        // Both kinds of press are kept, so a press that wrongly arrived as a client press shows up
        // in the comparison below instead of just being absent.
        if (m == WM_NCLBUTTONDOWN || m == WM_LBUTTONDOWN) {
            topSeen.emplace_back(m, w);
        }
        return DefWindowProc(h, m, w, l);
    });
    Recorder panel(top.hwnd, Rect{10, 10, 110, 110});
    // The rectangle is relative to panel, so in top's pixels inner covers (30, 30) to (70, 70).
    Recorder inner(panel.hwnd, Rect{20, 20, 60, 60});
    Recorder hidden(top.hwnd, Rect{150, 10, 250, 110});
    ShowWindow(hidden.hwnd, SW_HIDE);
    Recorder disabled(top.hwnd, Rect{150, 120, 250, 190});
    EnableWindow(disabled.hwnd, false);
    HWND label = CreateControl(top.hwnd, kStaticClass, L"label", 7, Rect{200, 10, 280, 40}, WS_VISIBLE);
    // The inner window's shape leaves out its left half.
    Region right(Rect{20, 0, 40, 40});
    // The region is in inner's own coordinates: of its 40 columns, x from 20 to 39 remains part of
    // the window.
    SetWindowRegion(inner.hwnd, &right);

    struct Case {
        const char* name;
        Point inTop;
        Recorder* expected;  // nullptr: the top-level window itself (a caption press)
        Point expectedClient;
    };
    // Points are in top's client pixels. (55, 35) less panel's (10, 10) and inner's (20, 20) is
    // (25, 5), inside the shape. (35, 35) comes to (5, 5) in inner, left of the shape, so panel
    // gets it as (25, 25). At the last three points no child takes the press, and top's own hit
    // test turns it into a caption press.
    const Case cases[] = {
        {"panel", {15, 15}, &panel, {5, 5}},
        {"inner, inside its shape", {55, 35}, &inner, {25, 5}},
        {"inner's cut-out half goes to the panel", {35, 35}, &panel, {25, 25}},
        {"hidden child", {160, 20}, nullptr, {}},
        {"disabled child", {160, 130}, nullptr, {}},
        {"transparent label", {210, 20}, nullptr, {}},
    };
    for (const Case& c : cases) {
        // The recorders are shared by all cases and may still hold the release of the case before,
        // which would break the exact comparison below.
        for (Recorder* r : {&panel, &inner, &hidden, &disabled}) {
            r->messages.clear();
            r->points.clear();
        }
        topSeen.clear();
        PostMouseInput(top.hwnd, MouseAction::LeftDown, c.inTop);
        RunUntilIdle();
        if (c.expected != nullptr) {
            ASSERT_EQ(c.expected->messages, std::vector<UINT>{WM_LBUTTONDOWN}) << c.name;
            EXPECT_EQ(c.expected->points[0].x, c.expectedClient.x) << c.name;
            EXPECT_EQ(c.expected->points[0].y, c.expectedClient.y) << c.name;
            EXPECT_TRUE(topSeen.empty()) << c.name;
        } else {
            ASSERT_EQ(topSeen.size(), 1u) << c.name;
            EXPECT_EQ(topSeen[0].first, static_cast<UINT>(WM_NCLBUTTONDOWN)) << c.name;
            EXPECT_EQ(topSeen[0].second, static_cast<WPARAM>(HTCAPTION)) << c.name;
        }
        // The release is posted after the checks, so they see the press alone, and the button is
        // up again before the next case.
        PostMouseInput(top.hwnd, MouseAction::LeftUp, c.inTop);
        RunUntilIdle();
    }
    // Screen points find the same windows.
    EXPECT_EQ(WindowFromPoint(Point{155, 135}), inner.hwnd);
    EXPECT_EQ(WindowFromPoint(Point{135, 135}), panel.hwnd);
    EXPECT_EQ(WindowFromPoint(Point{99, 99}), nullptr);
    // In top's pixels this is (205, 15), inside the label. The lookup by point names the label,
    // although a press on it goes through to top.
    EXPECT_EQ(WindowFromPoint(Point{305, 115}), label);
}

TEST(Input, CaptureLeaveTrackingAndDoubleClicksFollowTheWin32Rules) {
    ManualClock clock(5000);
    InstallClock(&clock);
    TopWindow top(Rect{0, 0, 200, 100});
    Recorder a(top.hwnd, Rect{0, 0, 50, 50}, true);
    Recorder b(top.hwnd, Rect{100, 0, 150, 50});

    // Leave tracking: one WM_MOUSELEAVE when the mouse moves on to another window.
    PostMouseInput(a.hwnd, MouseAction::Move, Point{5, 5});
    RunUntilIdle();
    // One request pays for one leave message: a is left twice below, but the second time nothing
    // is tracked and no further WM_MOUSELEAVE is recorded.
    ASSERT_TRUE(TrackMouseLeave(a.hwnd));
    PostMouseInput(b.hwnd, MouseAction::Move, Point{5, 5});
    PostMouseInput(a.hwnd, MouseAction::Move, Point{6, 6});
    PostMouseInput(b.hwnd, MouseAction::Move, Point{6, 6});
    RunUntilIdle();
    EXPECT_EQ(a.messages, (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSELEAVE, WM_MOUSEMOVE}));

    // Capture: input anywhere in the top-level window goes to the capturing window, in its pixels.
    a.messages.clear();
    a.points.clear();
    SetCapture(a.hwnd);
    PostMouseInput(b.hwnd, MouseAction::Move, Point{10, 10});
    RunUntilIdle();
    ASSERT_EQ(a.messages, std::vector<UINT>{WM_MOUSEMOVE});
    // b starts at x = 100, so its x = 10 is 110 in a's pixels, well outside a's width of 50.
    EXPECT_EQ(a.points[0].x, 110);
    ReleaseCapture();

    // Double clicks: a second press within the time and place, only for windows that want them.
    struct Press {
        uint64_t after;
        Point at;
        UINT expected;
    };
    // The third press comes soon enough and in the same place, but the double click before it used
    // up the pair, so it counts as a first press. The fourth is too late at 501 ms. The fifth is
    // quick but 14 pixels away, and so starts a new pair that the sixth completes.
    const Press presses[] = {
        {0, {5, 5}, WM_LBUTTONDOWN},   {100, {6, 6}, WM_LBUTTONDBLCLK}, {100, {6, 6}, WM_LBUTTONDOWN},
        {501, {6, 6}, WM_LBUTTONDOWN}, {10, {20, 20}, WM_LBUTTONDOWN},  {10, {20, 20}, WM_LBUTTONDBLCLK},
    };
    for (size_t i = 0; i < std::size(presses); ++i) {
        a.messages.clear();
        clock.Advance(presses[i].after);
        PostMouseInput(a.hwnd, MouseAction::LeftDown, presses[i].at);
        PostMouseInput(a.hwnd, MouseAction::LeftUp, presses[i].at);
        RunUntilIdle();
        ASSERT_EQ(a.messages.size(), 2u) << i;
        EXPECT_EQ(a.messages[0], presses[i].expected) << "press " << i;
    }
    b.messages.clear();
    // The clock stands still between these two clicks, so they would make a double click if b had
    // asked for them.
    PostClick(b.hwnd, Point{1, 1});
    PostClick(b.hwnd, Point{1, 1});
    RunUntilIdle();
    EXPECT_EQ(b.messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The clock is a local of this test and must be uninstalled before it goes out of scope.
    InstallClock(nullptr);
}

TEST(Input, DisabledOrMinimisedWindowsTakeNoInputAndAltF4Closes) {
    TopWindow top(Rect{0, 0, 100, 100});
    Recorder child(top.hwnd, Rect{0, 0, 50, 50});
    // Only the top-level window is disabled; the child itself stays enabled and still gets
    // nothing.
    EnableWindow(top.hwnd, false);
    PostClick(child.hwnd, Point{1, 1});
    RunUntilIdle();
    EXPECT_TRUE(child.messages.empty());
    EnableWindow(top.hwnd, true);
    ShowWindow(top.hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top.hwnd));
    PostClick(child.hwnd, Point{1, 1});
    RunUntilIdle();
    EXPECT_TRUE(child.messages.empty());
    ShowWindow(top.hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top.hwnd));

    // Keys go to the focus window; Alt+F4 there closes the top-level window.
    std::vector<WPARAM> keys;
    WindowSpec spec;
    spec.className = "Keys";
    spec.parent = top.hwnd;
    spec.rect = Rect{50, 50, 100, 100};
    spec.visible = true;
    HWND focusable = CreateWindow(spec, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_KEYDOWN) {
            keys.push_back(w);
        }
        return DefWindowProc(h, m, w, l);
    });
    SetFocus(focusable);
    // The presses are posted to top, yet the focus window's procedure is the one that records
    // them.
    PostKeyPress(top.hwnd, VK_SPACE);
    PostKeyPress(top.hwnd, VK_ESCAPE);
    RunUntilIdle();
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_SPACE, VK_ESCAPE}));
    EXPECT_TRUE(IsWindow(top.hwnd));
    PostKeyPress(top.hwnd, VK_F4, true);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(top.hwnd));
    EXPECT_FALSE(IsWindow(focusable));
}

}  // namespace
}  // namespace plat
