// The bitmap progress bar: fill width against position and range, clamping, the base look when a
// picture is missing, and the outline from the shape picture. Pictures (20 × 10): background red,
// fill green, shape the half mask.
#include "skin/CWQSkinProgressControl.h"

#include <gtest/gtest.h>

#include "platform/ui/Region.h"
#include "tests/skin/ControlsTestSupport.h"

namespace velmora::test {
namespace {

constexpr plat::Rect kBarRect{10, 10, 30, 20};  // 20 × 10, the pictures' size
constexpr uint32_t kStyle = plat::WS_CHILD | plat::WS_VISIBLE | plat::PBS_SMOOTH;

class SkinProgressTest : public testing::Test {
protected:
    void Make(CWQSkinProgressControl& bar) {
        ASSERT_TRUE(bar.Create(parent.hwnd, 10056, kBarRect, kStyle));
        bar.LoadSkin();
        bar.SetRange(100);
        bar.SetPos(0);
    }
    // The number of green columns from the left on the bottom row, which the shape leaves whole.
    int FilledColumns(const CWQSkinProgressControl& bar) {
        plat::RunUntilIdle();
        int x = 0;
        while (x < kBarRect.Width() && Probe(bar.GetSafeHwnd(), x, 9) == kGreenColour) {
            ++x;
        }
        for (int rest = x; rest < kBarRect.Width(); ++rest) {
            EXPECT_EQ(Probe(bar.GetSafeHwnd(), rest, 9), kRedColour) << "column " << rest;
        }
        return x;
    }

    ParentWindow parent{plat::Rect{0, 0, 100, 60}};
};

TEST_F(SkinProgressTest, TheFillFollowsPositionOverSpan) {
    struct Case {
        int32_t upper;
        int32_t position;
        int32_t stored;
        int columns;
    };
    const Case cases[] = {
        {100, 0, 0, 0},
        {100, 50, 50, 10},
        {100, 99, 99, 19},  // 19.8 truncated
        {100, 100, 100, 20},
        {100, 250, 100, 20},
        {100, -3, 0, 0},
        {0, 0, 0, 0},                // span 1: nothing filled, no division by zero
        {100000, 50000, 50000, 10},  // beyond 16 bits: in proportion to the stored bounds
        {3, 1, 1, 6},                // 20 × 1 / 3
    };
    CWQSkinProgressControl bar;
    Make(bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.upper << " position " << c.position);
        bar.SetRange(c.upper);
        bar.SetPos(c.position);
        EXPECT_EQ(bar.GetPos(), c.stored);
        EXPECT_EQ(FilledColumns(bar), c.columns);
    }
}

TEST_F(SkinProgressTest, TheBaseControlIsToldOnlyTheLow16BitsOfTheRange) {
    CWQSkinProgressControl bar;
    Make(bar);
    bar.SetRange(100000);
    EXPECT_EQ(bar.GetUpper(), 100000);
    EXPECT_EQ(bar.GetSpan(), 100000);
    EXPECT_EQ(plat::SendMessage(bar.GetSafeHwnd(), plat::PBM_GETRANGE, 0, 0), 100000 & 0xFFFF);
    bar.SetRange(0);
    EXPECT_EQ(bar.GetSpan(), 1);
}

TEST_F(SkinProgressTest, TheShapePictureCutsTheOutline) {
    CWQSkinProgressControl bar;
    Make(bar);
    plat::Region shape;
    ASSERT_TRUE(plat::GetWindowRegion(bar.GetSafeHwnd(), shape));
    EXPECT_EQ(shape, plat::Region::FromMask(plat::Image::LoadResource(163)));
    EXPECT_EQ(bar.ShapeSize().cx, 20);
    EXPECT_EQ(bar.ShapeSize().cy, 10);
}

TEST_F(SkinProgressTest, MissingPicturesFallBackToTheBaseLookAndNoShape) {
    // The uninstaller's pictures are not linked into this test.
    CWQSkinProgressControl bar(CWQSkinProgressControl::kUninstallerSkin);
    ASSERT_TRUE(bar.Create(parent.hwnd, 10056, kBarRect, kStyle));
    bar.LoadSkin();
    bar.SetRange(100);
    bar.SetPos(100);
    plat::RunUntilIdle();
    plat::Region shape;
    EXPECT_FALSE(plat::GetWindowRegion(bar.GetSafeHwnd(), shape));
    EXPECT_EQ(bar.ShapeSize().cx, 0);
    const plat::COLORREF painted = Probe(bar.GetSafeHwnd(), 5, 5);
    EXPECT_NE(painted, kGreenColour);
    EXPECT_NE(painted, kParentColour);  // the base control painted itself
}

TEST_F(SkinProgressTest, TheObjectMayGoBeforeOrAfterItsWindow) {
    auto first = std::make_unique<CWQSkinProgressControl>();
    Make(*first);
    const plat::HWND hwnd = first->GetSafeHwnd();
    first.reset();
    EXPECT_FALSE(plat::IsWindow(hwnd));

    CWQSkinProgressControl second;
    Make(second);
    plat::DestroyWindow(second.GetSafeHwnd());
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
    second.SetPos(40);  // no window to tell: only the stored position changes
    EXPECT_EQ(second.GetPos(), 40);
}

}  // namespace
}  // namespace velmora::test
