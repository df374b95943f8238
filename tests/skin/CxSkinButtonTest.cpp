// The skin button, driven by injected input and checked by probing the pixels it paints.
#include "skin/CxSkinButton.h"

#include <gtest/gtest.h>

#include "platform/ui/Input.h"
#include "tests/skin/ControlsTestSupport.h"

namespace velmora::test {
namespace {

using plat::Point;

constexpr uint32_t kButtonId = 77;
constexpr plat::Rect kParentRect{100, 100, 300, 200};
// The edges are left, top, right and bottom, so the button is 20 × 10 and its own pixels run from
// (0, 0) to (19, 9).
constexpr plat::Rect kButtonRect{10, 10, 30, 20};
constexpr Point kInside{5, 5};
constexpr Point kAway{150, 60};  // parent pixels, far from every button

// Each state gets a colour of its own, so a single probed pixel tells which picture is showing. A
// 0 means that picture is absent; by default only the mask is.
struct Skin {
    uint16_t normal = kRed, pressed = kGreen, hover = kBlue, disabled = kGrey, mask = 0;
};

class SkinButtonTest : public testing::Test {
protected:
    void Make(CxSkinButton& button, uint32_t style, const Skin& skin, const plat::Rect& rect = kButtonRect,
              uint32_t id = kButtonId) {
        // The ASSERT macros return from this helper only, so a failed creation is recorded but
        // does not stop the test that called it.
        ASSERT_TRUE(button.Create(parent.hwnd, id, rect, plat::WS_CHILD | plat::WS_VISIBLE | style));
        button.LoadSkinBitmaps(skin.normal, skin.pressed, skin.hover, skin.disabled, skin.mask);
        plat::RunUntilIdle();
    }
    // Pumps until the button shows `colour` at `at`; the last colour seen otherwise.
    plat::COLORREF FaceBecomes(const CxSkinButton& button, plat::COLORREF colour, Point at = kInside) {
        plat::COLORREF seen = plat::CLR_INVALID;
        // The predicate stores every probe in `seen`, so when the wait fails the caller's
        // EXPECT_EQ prints the colour that was really there rather than a bare false.
        PumpUntil([&] { return (seen = Probe(button.GetSafeHwnd(), at.x, at.y)) == colour; });
        return seen;
    }
    // `at` is in the pixels of `target`: kInside goes with a button, while kAway goes with the
    // parent unless the button's origin is taken off first.
    void Mouse(plat::HWND target, plat::MouseAction action, Point at) {
        ASSERT_TRUE(plat::PostMouseInput(target, action, at));
        plat::RunUntilIdle();
    }
    plat::LRESULT Check(const CxSkinButton& button) {
        return plat::SendMessage(button.GetSafeHwnd(), plat::BM_GETCHECK, 0, 0);
    }

    // The fixture outlives the test body, so buttons declared as locals in a test go before their
    // parent does. Commands pile up in it, which is why tests that loop over cases clear them
    // first.
    ParentWindow parent{kParentRect};
};

enum class Action { None, Hover, Hold, Disable, CheckAndMoveAway, CheckAndDisable, PushCheck };

TEST_F(SkinButtonTest, EachStateShowsItsPicture) {
    struct Case {
        const char* name;
        uint32_t style;
        Skin skin;
        Action action;
        plat::COLORREF expected;
    };
    const plat::COLORREF face = plat::GetSysColor(plat::COLOR_BTNFACE);
    // The cases pin down the fallbacks: a missing hover picture gives the normal one, and a
    // missing disabled picture gives the normal one and then, if that is missing too, the system's
    // button face colour. Being disabled also wins over being checked.
    const Case cases[] = {
        {"normal", 0, {}, Action::None, kRedColour},
        {"hover", 0, {}, Action::Hover, kBlueColour},
        {"hover without a hover picture", 0, {kRed, kGreen, 0, kGrey, 0}, Action::Hover, kRedColour},
        {"held down", 0, {}, Action::Hold, kGreenColour},
        {"disabled", 0, {}, Action::Disable, kGreyColour},
        {"disabled without a disabled picture", 0, {kRed, kGreen, kBlue, 0, 0}, Action::Disable, kRedColour},
        {"disabled without any picture", 0, {0, kGreen, kBlue, 0, 0}, Action::Disable, face},
        {"checked check box away from the cursor",
         plat::BS_AUTOCHECKBOX,
         {},
         Action::CheckAndMoveAway,
         kGreenColour},
        {"checked check box disabled", plat::BS_AUTOCHECKBOX, {}, Action::CheckAndDisable, kGreyColour},
        {"push button told to check", 0, {}, Action::PushCheck, kRedColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxSkinButton button;
        Make(button, c.style, c.skin);
        const plat::HWND hwnd = button.GetSafeHwnd();
        switch (c.action) {
            case Action::None:
                break;
            case Action::Hover:
                Mouse(hwnd, plat::MouseAction::Move, kInside);
                break;
            case Action::Hold:
                Mouse(hwnd, plat::MouseAction::LeftDown, kInside);
                break;
            case Action::Disable:
                plat::EnableWindow(hwnd, false);
                break;
            case Action::CheckAndMoveAway:
                plat::SendMessage(hwnd, plat::BM_SETCHECK, 1, 0);
                // Earlier cases left their last mouse input at kInside, just where this button
                // stands, so the cursor has to be moved off for the face to show the check alone.
                Mouse(parent.hwnd, plat::MouseAction::Move, kAway);
                break;
            case Action::CheckAndDisable:
                plat::SendMessage(hwnd, plat::BM_SETCHECK, 1, 0);
                plat::EnableWindow(hwnd, false);
                break;
            case Action::PushCheck:
                plat::SendMessage(hwnd, plat::BM_SETCHECK, 1, 0);
                // A plain push button has no check state to keep: the message must leave both the
                // state at 0 and the face on the normal picture.
                EXPECT_EQ(Check(button), 0);
                break;
        }
        EXPECT_EQ(FaceBecomes(button, c.expected), c.expected);
        // The press is ended only after the face has been probed, and before the window goes, so
        // that the next case does not begin with the mouse button still down.
        if (c.action == Action::Hold) {
            Mouse(hwnd, plat::MouseAction::LeftUp, kInside);
        }
        plat::DestroyWindow(hwnd);
    }
}

TEST_F(SkinButtonTest, TheMaskGivesTheShapeThatIsDrawnAndClicked) {
    struct Case {
        const char* name;
        uint16_t mask;
        bool hasInside;
    };
    // The half mask is solid at (5, 5) and open at (15, 5). The all-white mask leaves no solid
    // pixel, yet the window must still have a region, an empty one, since a window without a
    // region would show and take clicks over its whole rectangle.
    const Case cases[] = {{"left half", kHalfMask, true}, {"all white", kWhiteMask, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.commands.clear();
        CxSkinButton button;
        Make(button, 0, Skin{kRed, kGreen, kBlue, kGrey, c.mask});
        const plat::HWND hwnd = button.GetSafeHwnd();

        plat::Region shape;
        ASSERT_TRUE(plat::GetWindowRegion(hwnd, shape));
        EXPECT_EQ(shape.Contains(5, 5), c.hasInside);
        EXPECT_FALSE(shape.Contains(15, 5));
        // A row whose only solid pixel is the last one keeps exactly that pixel.
        EXPECT_EQ(shape.Contains(19, 0), c.hasInside);
        EXPECT_FALSE(shape.Contains(18, 0));
        EXPECT_FALSE(shape.Contains(0, 0));

        // Outside the shape the parent shows through and takes the clicks.
        EXPECT_EQ(FaceBecomes(button, kParentColour, Point{15, 5}), kParentColour);
        const plat::COLORREF inside = c.hasInside ? kRedColour : kParentColour;
        EXPECT_EQ(FaceBecomes(button, inside, kInside), inside);
        // Both clicks are given in parent pixels, (25, 15) and then (15, 15), so it is the shape
        // that decides who receives them. The one off the shape goes first: if it wrongly reached
        // the button, its command would be counted along with the second one.
        plat::PostClick(parent.hwnd, Point{kButtonRect.left + 15, kButtonRect.top + 5});
        plat::PostClick(parent.hwnd, Point{kButtonRect.left + 5, kButtonRect.top + 5});
        // With the all-white mask no command is expected, so this wait runs to its limit and gives
        // a stray one time to arrive.
        PumpUntil([&] { return !parent.commands.empty(); });
        ASSERT_EQ(parent.commands.size(), c.hasInside ? 1u : 0u);
        if (c.hasInside) {
            EXPECT_EQ(parent.commands[0].id, kButtonId);
            EXPECT_EQ(parent.commands[0].code, plat::BN_CLICKED);
        }
        plat::DestroyWindow(hwnd);
        // The next case draws over a clean parent, whatever the layer repaints for a child that went.
        plat::InvalidateRect(parent.hwnd, nullptr);
        plat::RunUntilIdle();
    }
}

TEST_F(SkinButtonTest, DraggingOffBeforeReleaseGivesNoClick) {
    for (uint32_t style : {0u, static_cast<uint32_t>(plat::BS_AUTOCHECKBOX)}) {
        SCOPED_TRACE(style == 0 ? "push button" : "check box");
        parent.commands.clear();
        CxSkinButton button;
        // Without a hover picture the face has just two looks here: green while pressed with the
        // cursor on the shape, red otherwise.
        Make(button, style, Skin{kRed, kGreen, 0, kGrey, kHalfMask});
        const plat::HWND hwnd = button.GetSafeHwnd();

        Mouse(hwnd, plat::MouseAction::LeftDown, kInside);
        EXPECT_EQ(FaceBecomes(button, kGreenColour), kGreenColour);
        // Off the visible shape (the mask's white half is still inside the rectangle).
        Mouse(hwnd, plat::MouseAction::Move, Point{15, 5});
        EXPECT_EQ(FaceBecomes(button, kRedColour), kRedColour);
        // Leaving the shape only suspends the press; coming back with the mouse button still down
        // must show the pressed picture again.
        Mouse(hwnd, plat::MouseAction::Move, kInside);
        EXPECT_EQ(FaceBecomes(button, kGreenColour), kGreenColour);
        // kAway is in parent pixels, so the button's origin is subtracted: (150, 60) becomes (140,
        // 50), well outside the 20 × 10 face. The input still goes to the button because its press
        // is not over.
        Mouse(hwnd, plat::MouseAction::Move, Point{kAway.x - kButtonRect.left, kAway.y - kButtonRect.top});
        EXPECT_EQ(FaceBecomes(button, kRedColour), kRedColour);
        Mouse(hwnd, plat::MouseAction::LeftUp, Point{kAway.x - kButtonRect.left, kAway.y - kButtonRect.top});
        plat::RunUntilIdle();
        EXPECT_TRUE(parent.commands.empty());
        EXPECT_EQ(Check(button), 0);

        // Released over the button, the press is a click (and ticks the check box).
        Mouse(hwnd, plat::MouseAction::LeftDown, kInside);
        Mouse(hwnd, plat::MouseAction::LeftUp, kInside);
        // Exactly one command, as the abandoned press above must not have left one behind.
        EXPECT_EQ(parent.commands.size(), 1u);
        EXPECT_EQ(Check(button), style == 0 ? 0 : 1);
        plat::DestroyWindow(hwnd);
    }
}

TEST_F(SkinButtonTest, ADoubleClickCountsTwice) {
    for (uint32_t style : {0u, static_cast<uint32_t>(plat::BS_AUTOCHECKBOX)}) {
        SCOPED_TRACE(style == 0 ? "push button" : "check box");
        parent.commands.clear();
        CxSkinButton button;
        Make(button, style, Skin{});
        // The two clicks follow each other with no wait between them, so the second may count as a
        // double click and must still act as a full click.
        plat::PostClick(button.GetSafeHwnd(), kInside);
        plat::PostClick(button.GetSafeHwnd(), kInside);
        PumpUntil([&] { return parent.commands.size() >= 2; });
        EXPECT_EQ(parent.commands.size(), 2u);
        EXPECT_EQ(Check(button), 0);  // a check box toggled twice
        plat::DestroyWindow(button.GetSafeHwnd());
    }
}

TEST_F(SkinButtonTest, SpaceTogglesACheckBoxAndClicks) {
    CxSkinButton box;
    Make(box, plat::BS_AUTOCHECKBOX, Skin{});
    plat::SetFocus(box.GetSafeHwnd());
    plat::PostKeyPress(box.GetSafeHwnd(), plat::VK_SPACE);
    PumpUntil([&] { return !parent.commands.empty(); });
    EXPECT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(Check(box), 1);
    EXPECT_EQ(FaceBecomes(box, kGreenColour), kGreenColour);
}

TEST_F(SkinButtonTest, CheckingOneRadioUnchecksTheOthersOfItsGroup) {
    CxSkinButton first, second, third, nextGroup;
    const uint32_t radio = plat::BS_AUTORADIOBUTTON;
    // WS_GROUP opens a group and the radios created after it without that style belong to it, so
    // the first three form one group and the fourth starts the next. The order of creation
    // therefore matters.
    Make(first, radio | plat::WS_GROUP, Skin{}, plat::Rect{10, 10, 30, 20}, 1);
    Make(second, radio, Skin{}, plat::Rect{40, 10, 60, 20}, 2);
    Make(third, radio, Skin{}, plat::Rect{70, 10, 90, 20}, 3);
    Make(nextGroup, radio | plat::WS_GROUP, Skin{}, plat::Rect{100, 10, 120, 20}, 4);
    // The other group's radio is checked beforehand; otherwise a group walk that ran too far would
    // clear nothing and go unnoticed.
    plat::SendMessage(nextGroup.GetSafeHwnd(), plat::BM_SETCHECK, 1, 0);

    plat::PostClick(first.GetSafeHwnd(), kInside);
    PumpUntil([&] { return Check(first) == 1; });
    plat::PostClick(second.GetSafeHwnd(), kInside);
    // Both conditions are awaited, since the new check and the clearing of the old one are two
    // separate changes.
    PumpUntil([&] { return Check(second) == 1 && Check(first) == 0; });
    EXPECT_EQ(Check(first), 0);
    EXPECT_EQ(Check(second), 1);
    EXPECT_EQ(Check(third), 0);
    EXPECT_EQ(Check(nextGroup), 1);  // another group
    EXPECT_EQ(FaceBecomes(second, kGreenColour), kGreenColour);
    EXPECT_EQ(FaceBecomes(first, kRedColour), kRedColour);

    // A hidden radio is left out of the group walk; checking it must still return.
    plat::ShowWindow(third.GetSafeHwnd(), plat::SW_HIDE);
    // The walk starts from a button it skips, so a loop that ended only on meeting its start again
    // would never finish.
    plat::SendMessage(third.GetSafeHwnd(), plat::BM_SETCHECK, 1, 0);
    plat::RunUntilIdle();
    EXPECT_EQ(Check(third), 1);
    EXPECT_EQ(Check(nextGroup), 1);
}

}  // namespace
}  // namespace velmora::test
