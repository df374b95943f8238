// Making and placing skin buttons: size from the normal picture, the stored command and URL, the
// check-box style, and the refusal without a normal or pressed picture.
#include "skin/SkinButtons.h"

#include <gtest/gtest.h>

#include "platform/ui/Input.h"
#include "tests/skin/ControlsTestSupport.h"

namespace velmora::test {
namespace {

class SkinButtonsTest : public testing::Test {
protected:
    // With the parent at the origin, window rectangles can be compared directly with the positions
    // passed for the buttons.
    ParentWindow parent{plat::Rect{0, 0, 400, 200}};
};

TEST_F(SkinButtonsTest, AButtonIsPlacedAtItsPointWithTheNormalPicturesSize) {
    // No size is passed: the 20 × 10 checked below comes from the normal picture. The pictures are
    // given as normal, pressed, disabled and mask, with no hover picture among them, whereas
    // SetupSkinButton takes one after the pressed picture.
    auto button = CreateSkinButton(parent.hwnd, 10003, 52, 45, L"start", L"", kRed, kGreen, kGrey, 0, false);
    ASSERT_NE(button, nullptr);
    const plat::HWND hwnd = button->GetSafeHwnd();
    EXPECT_EQ(plat::GetDlgItem(parent.hwnd, 10003), hwnd);
    const plat::Rect rect = plat::GetWindowRect(hwnd);
    EXPECT_EQ(rect.left, 52);
    EXPECT_EQ(rect.top, 45);
    EXPECT_EQ(rect.Width(), 20);
    EXPECT_EQ(rect.Height(), 10);
    EXPECT_TRUE(plat::IsWindowVisible(hwnd));
    EXPECT_EQ(button->GetCommandName(), L"start");
    EXPECT_EQ(button->GetKind(), CxSkinButton::kPushButton);
    // The command name is held by the object and must not turn up as the window's caption.
    EXPECT_EQ(plat::GetWindowText(hwnd), L"");
    plat::RunUntilIdle();
    EXPECT_EQ(Probe(hwnd, 5, 5), kRedColour);
    // The hover picture is the normal one.
    ASSERT_TRUE(plat::PostMouseInput(hwnd, plat::MouseAction::Move, plat::Point{5, 5}));
    plat::RunUntilIdle();
    EXPECT_EQ(Probe(hwnd, 5, 5), kRedColour);
    // A click reaches the parent as the button's command.
    ASSERT_TRUE(plat::PostClick(hwnd, plat::Point{5, 5}));
    plat::RunUntilIdle();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].id, 10003);
}

TEST_F(SkinButtonsTest, ACheckBoxTogglesItselfAndKeepsItsUrl) {
    auto box = CreateSkinButton(parent.hwnd, 10030, 42, 53, L"check", L"https://example.test/", kRed, kGreen,
                                kGrey, kHalfMask, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetKind(), CxSkinButton::kCheckBox);
    EXPECT_EQ(box->GetUrl(), L"https://example.test/");
    EXPECT_FALSE(box->IsChecked());
    // The point has to lie in the solid left half of the mask, because a click at x 15, say, would
    // miss the box.
    ASSERT_TRUE(plat::PostClick(box->GetSafeHwnd(), plat::Point{2, 5}));
    plat::RunUntilIdle();
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(SkinButtonsTest, SetupRefusesWithoutANormalOrPressedPicture) {
    auto button = CreateSkinButton(parent.hwnd, 10001, 5, 5, L"mini", L"", kRed, kGreen, kGrey, 0, false);
    ASSERT_NE(button, nullptr);
    // The refused calls ask for position 100, so an unchanged left edge of 5 shows that they
    // return before moving anything.
    const plat::Rect before = plat::GetWindowRect(button->GetSafeHwnd());
    EXPECT_FALSE(SetupSkinButton(*button, 0, kGreen, kBlue, kGrey, 0, 100, 100));
    EXPECT_FALSE(SetupSkinButton(*button, kRed, 0, kBlue, kGrey, 0, 100, 100));
    EXPECT_EQ(plat::GetWindowRect(button->GetSafeHwnd()).left, before.left);
    // A button made without pictures keeps its empty rectangle.
    auto bare = CreateSkinButton(parent.hwnd, 10002, 7, 7, L"close", L"", 0, 0, 0, 0, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(plat::GetWindowRect(bare->GetSafeHwnd()).Width(), 0);

    // The normal and hover colours are swapped against the usual ones, so a blue face proves that
    // the pictures were replaced, and the differing 100 and 120 would expose swapped coordinates.
    EXPECT_TRUE(SetupSkinButton(*button, kBlue, kGreen, kRed, kGrey, 0, 100, 120));
    EXPECT_EQ(plat::GetWindowRect(button->GetSafeHwnd()).left, 100);
    EXPECT_EQ(plat::GetWindowRect(button->GetSafeHwnd()).top, 120);
    plat::RunUntilIdle();
    EXPECT_EQ(Probe(button->GetSafeHwnd(), 5, 5), kBlueColour);
}

}  // namespace
}  // namespace velmora::test
