// The standard controls and the paint cycle: button presses, owner drawing, progress bars,
// labels painted with the parent's brush, and a window exported as PNG.
#include <gtest/gtest.h>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat {
namespace {

using test::TopWindow;

// One button serves all the cases, so each must leave it released and without the mouse capture,
// or the next would start from a wrong state.
TEST(Button, ClicksOnlyWhenReleasedOverItself) {
    TopWindow top(Rect{0, 0, 300, 200});
    HWND button = CreateControl(top.hwnd, kButtonClass, L"Start", 500001, Rect{10, 10, 110, 60}, WS_VISIBLE);
    struct Step {
        MouseAction action;
        Point at;  // in the button's pixels
        // Checked after this step's messages have been handled, so a drag must show the button
        // rising as the mouse leaves and sinking again as it returns.
        bool pushedAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t clicks;
    };
    // The button is 100 by 50 pixels, so x = 150 and x = -20 lie outside it and (20, 20) inside.
    // Only the place of the release decides whether a click is sent; leaving in between does not
    // cancel it.
    const Case cases[] = {
        {"press and release",
         {{MouseAction::LeftDown, {5, 5}, true}, {MouseAction::LeftUp, {5, 5}, false}},
         1},
        {"dragged off and released outside",
         {{MouseAction::LeftDown, {5, 5}, true},
          {MouseAction::Move, {150, 5}, false},
          {MouseAction::LeftUp, {150, 5}, false}},
         0},
        {"dragged off and back",
         {{MouseAction::LeftDown, {5, 5}, true},
          {MouseAction::Move, {-20, 5}, false},
          {MouseAction::Move, {20, 20}, true},
          {MouseAction::LeftUp, {20, 20}, false}},
         1},
    };
    for (const Case& c : cases) {
        top.commands.clear();
        for (const Step& s : c.steps) {
            PostMouseInput(button, s.action, s.at);
            RunUntilIdle();
            // BM_GETSTATE also reports check and focus bits, so the pushed bit is masked out
            // before the comparison.
            EXPECT_EQ((SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, s.pushedAfter) << c.name;
        }
        // Stops the test on a wrong count, because the lines below read the first command.
        ASSERT_EQ(top.commands.size(), c.clicks) << c.name;
        // The expected id follows from the cut: 500001 - 7 * 65536 = 41249. A parent that compares
        // against the full 500001 would not recognise its own button.
        if (c.clicks == 1) {
            // The id is cut to its low 16 bits: 500001 arrives as 41249.
            EXPECT_EQ(top.commands[0].id, 41249);
            EXPECT_EQ(top.commands[0].code, BN_CLICKED);
            EXPECT_EQ(top.commands[0].from, button);
        }
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
    }
    // The space key clicks the focused button on release; a double click is two clicks.
    top.commands.clear();
    // The focus is set first because the space key is meant for the focused button.
    SetFocus(button);
    PostKeyInput(button, VK_SPACE, true);
    RunUntilIdle();
    EXPECT_TRUE(top.commands.empty());
    PostKeyInput(button, VK_SPACE, false);
    PostClick(button, Point{5, 5});
    PostClick(button, Point{5, 5});
    RunUntilIdle();
    // One click from the space key and two from the mouse, all handled in the same pump.
    EXPECT_EQ(top.commands.size(), 3u);
}

TEST(Button, CheckBoxesToggleAndOwnerDrawingSeesThePressedState) {
    TopWindow top(Rect{0, 0, 300, 200});
    // BS_AUTOCHECKBOX makes the box change its own check mark; the parent does nothing for it
    // here.
    HWND check =
        CreateControl(top.hwnd, kButtonClass, L"", 10030, Rect{0, 0, 20, 20}, WS_VISIBLE | BS_AUTOCHECKBOX);
    PostClick(check, Point{1, 1});
    RunUntilIdle();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    PostClick(check, Point{1, 1});
    RunUntilIdle();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // An owner-drawn button whose parent does not draw it draws itself (reflection).
    std::vector<UINT> drawnStates;
    // The control's own procedure takes the drawing request sent back to it and leaves everything
    // else to ButtonProc, which keeps the press and release handling working.
    HWND owned = CreateControl(top.hwnd, kButtonClass, L"", 1007, Rect{50, 0, 90, 40},
                               WS_VISIBLE | BS_OWNERDRAW, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                   if (m == OCM_DRAWITEM) {
                                       auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(l);
                                       // Keeps only the selected bit, so that focus or other state
                                       // bits cannot upset the comparison at the end.
                                       drawnStates.push_back(item->itemState & ODS_SELECTED);
                                       item->hDC->FillRect(item->rcItem, item->itemState & ODS_SELECTED
                                                                             ? RGB(255, 0, 0)
                                                                             : RGB(0, 0, 255));
                                       return 1;
                                   }
                                   return ButtonProc(h, m, w, l);
                               });
    // Lets the first, unpressed paint happen on its own; pressed before that, the button could be
    // drawn for the first time already selected.
    RunUntilIdle();
    PostMouseInput(owned, MouseAction::LeftDown, Point{3, 3});
    RunUntilIdle();
    // The image is the top window's: its pixel (60, 10) is (10, 10) in the button, whose left edge
    // is at 50.
    EXPECT_EQ(WindowImage(top.hwnd).GetPixel(60, 10), RGB(255, 0, 0));
    PostMouseInput(owned, MouseAction::LeftUp, Point{3, 3});
    RunUntilIdle();
    EXPECT_EQ(WindowImage(top.hwnd).GetPixel(60, 10), RGB(0, 0, 255));
    // Exactly three paints, the first one, the press and the release; a needless repaint would add
    // an entry and fail.
    EXPECT_EQ(drawnStates, (std::vector<UINT>{0, ODS_SELECTED, 0}));
}

TEST(ProgressBar, KeepsItsPositionInsideTheRange) {
    TopWindow top(Rect{0, 0, 300, 200});
    HWND bar = CreateControl(top.hwnd, kProgressClass, L"", 1002, Rect{0, 0, 100, 10}, WS_VISIBLE);
    struct Step {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // What the message returns is the value it replaces: the old position, the old step, or
        // the old range packed low and high.
        LRESULT answer;
        int positionAfter;
    };
    // Each row starts from the state the last one left, so the order matters. The first rows show
    // the defaults, range 0 to 100 and step 10. Setting 150 stops at 100, and a new range pulls
    // the position in, as when 10 to 20 lifts 1 to 10. A step wraps round: 16 + 6 = 22 is 2 past
    // the end and gives 10 + 2 = 12. A delta does not: 12 - 5 = 7 stops at 10.
    const Step steps[] = {
        {PBM_SETPOS, 50, 0, 0, 50},
        {PBM_STEPIT, 0, 0, 50, 60},
        {PBM_SETPOS, 150, 0, 60, 100},
        {PBM_SETRANGE, 0, MAKELPARAM(1, 100), MAKELPARAM(0, 100), 100},
        {PBM_SETPOS, 0, 0, 100, 1},
        {PBM_SETSTEP, 0, 0, 10, 1},
        {PBM_STEPIT, 0, 0, 1, 1},
        {PBM_SETRANGE32, 10, 20, MAKELPARAM(1, 100), 10},
        {PBM_SETSTEP, 6, 0, 0, 10},
        {PBM_STEPIT, 0, 0, 10, 16},
        {PBM_STEPIT, 0, 0, 16, 12},  // past the end: starts over
        {PBM_DELTAPOS, static_cast<WPARAM>(-5), 0, 12, 10},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(SendMessage(bar, steps[i].message, steps[i].wParam, steps[i].lParam), steps[i].answer) << i;
        EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), steps[i].positionAfter) << i;
    }
    // A nonzero wParam asks for the lower limit, zero for the upper one.
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 1, 0), 10);
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 0, 0), 20);
}

TEST(Paint, ParentsPaintBeforeChildrenAndLabelsUseTheParentsBrush) {
    Image background = Image::Create(200, 100, RGB(10, 20, 30));
    // A single marker pixel inside the label's area, at (86, 27) in the label's own pixels. It
    // shows in the right place only if the brush is aligned with the window.
    background.SetPixel(186, 37, RGB(200, 0, 0));
    // Declared before the window, and so destroyed after it, because the window's procedure hands
    // out a pointer to this brush.
    Brush pattern = Brush::Pattern(background);
    std::vector<HWND> order;
    TopWindow top(Rect{50, 50, 250, 150}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT) {
            order.push_back(h);
            PAINTSTRUCT ps;
            DC* dc = BeginPaint(h, ps);
            dc->BitBlt(0, 0, 200, 100, background, 0, 0, SRCCOPY);
            EndPaint(h, ps);
            return 0;
        }
        if (m == WM_CTLCOLORSTATIC) {
            DC* dc = DCFromWParam(w);
            dc->SetTextColor(RGB(255, 255, 255));
            dc->SetBkMode(TRANSPARENT);
            dc->SelectFont(Font{L"微软雅黑", 18, 400});
            // The brush's tiles start at the label's origin unless the origin is moved.
            Rect r = GetWindowRect(reinterpret_cast<HWND>(l));
            // The label's screen position less the window's, 50 and 50, gives (100, 10), so the
            // origin becomes (-100, -10) and label pixel (86, 27) shows brush pixel (186, 37). The
            // two 50s repeat the window's rectangle above and must change with it.
            dc->SetBrushOrigin(Point{-(r.left - 50), -(r.top - 50)});
            return ToResult(&pattern);
        }
        return DefWindowProc(h, m, w, l);
    });
    HWND label = CreateControl(top.hwnd, kStaticClass, L"版本 1.0", 1011, Rect{100, 10, 190, 40}, WS_VISIBLE);
    order.clear();
    // The label is invalidated first, the reverse of the expected painting order, so the order
    // cannot come from the sequence of these calls.
    InvalidateRect(label, nullptr);
    InvalidateRect(top.hwnd, nullptr);
    // Pumps by hand instead of calling RunUntilIdle, to note which window each WM_PAINT is for
    // before it is dispatched. It reports the paints of all windows, not just the label's.
    auto labelPaints = [&] {
        std::vector<HWND> seen;
        Msg msg;
        while (PeekMessage(msg)) {
            if (msg.message == WM_PAINT) {
                seen.push_back(msg.hwnd);
            }
            DispatchMessage(msg);
            order.push_back(msg.hwnd);
        }
        return seen;
    };
    std::vector<HWND> painted = labelPaints();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0], top.hwnd);
    EXPECT_EQ(painted[1], label);

    ASSERT_TRUE(ExportWindowPng(top.hwnd, "window.png"));
    Image exported = Image::LoadFile("window.png");
    ASSERT_EQ(exported.Width(), 200);
    EXPECT_EQ(exported.GetPixel(5, 5), RGB(10, 20, 30));
    EXPECT_EQ(exported.GetPixel(186, 37), RGB(200, 0, 0));  // the brush lined up with the window
    int white = 0;
    for (int y = 10; y < 40; ++y) {
        for (int x = 100; x < 190; ++x) {
            // The glyphs' antialiased pixels: nearly white, unlike either colour of the brush.
            const COLORREF c = exported.GetPixel(x, y);
            // All three channels must be bright: the marker's (200, 0, 0) passes on red but fails
            // on green, so the brush alone adds nothing to the count.
            white += GetRValue(c) >= 200 && GetGValue(c) >= 200 && GetBValue(c) >= 200;
        }
    }
    // A low bound rather than an exact number, as the count depends on how the font's glyphs are
    // drawn.
    EXPECT_GT(white, 10);
    // Counted after the first paint and the export, so that what those keep does not matter; three
    // repaints with new text must then leave no drawing object behind.
    size_t live = LiveDrawingObjects();
    for (int i = 0; i < 3; ++i) {
        SetWindowText(label, L"版本 " + std::to_wstring(i));
        RunUntilIdle();
    }
    EXPECT_EQ(LiveDrawingObjects(), live);
}

TEST(Paint, AnAreaInvalidatedWhilePaintingIsPaintedAgain) {
    int paints = 0;
    TopWindow top(Rect{0, 0, 50, 50}, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(h, ps);
            EndPaint(h, ps);
            // Only the first paint invalidates again. Without this condition each paint would ask
            // for the next and RunUntilIdle would find no end.
            if (++paints == 1) {
                InvalidateRect(h, nullptr);  // e.g. an animation's next frame
            }
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    });
    RunUntilIdle();
    EXPECT_EQ(paints, 2);
    // A procedure that never paints gets WM_PAINT once, not forever.
    WindowSpec spec;
    spec.className = "Lazy";
    spec.rect = Rect{0, 0, 10, 10};
    spec.visible = true;
    int lazyPaints = 0;
    // Returns without BeginPaint, so its area is not validated by painting; the count shows that
    // the message is still not repeated.
    HWND lazy = CreateWindow(spec, [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        lazyPaints += m == WM_PAINT;
        return 0;
    });
    RunUntilIdle();
    EXPECT_EQ(lazyPaints, 1);
    // No TopWindow owns this window, so it is destroyed here, while the counter its procedure
    // refers to still exists.
    DestroyWindow(lazy);
}

}  // namespace
}  // namespace plat
