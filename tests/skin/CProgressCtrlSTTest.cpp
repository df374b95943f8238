// The launcher's progress bar: which columns its fill covers, probed on the painted image.
#include "skin/CProgressCtrlST.h"

#include <gtest/gtest.h>

#include "tests/skin/ControlsTestSupport.h"

namespace velmora::test {
namespace {

constexpr plat::COLORREF kTrack = 0x3A3C3E;
// The main window's bar: 842 × 15, so the inner rectangle is x 1..840, y 1..13.
constexpr plat::Rect kBarRect{10, 10, 852, 25};
constexpr int kInnerLeft = 1;
constexpr int kInnerRight = 841;  // exclusive

// A 7 × 5 tile whose first column is dark and whose rows differ, so tile edges show.
plat::Image MakeTile(int width = 7, int height = 5) {
    plat::Image tile = plat::Image::Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            tile.SetPixel(x, y, x == 0 ? plat::RGB(10, 10, 10) : plat::RGB(250, 40 * y, x % 256));
        }
    }
    return tile;
}

class ProgressTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bar.Create(parent.hwnd, 1002, kBarRect, plat::WS_CHILD | plat::WS_VISIBLE));
        tile = MakeTile();
        EXPECT_EQ(bar.SetFillBitmap(tile), 0);
        bar.SetRange(100);
    }
    // The first column, from the left, that shows the track instead of the fill, on row y.
    int FilledEnd(int y = 6) {
        plat::RunUntilIdle();
        for (int x = kInnerLeft; x < kInnerRight + 1; ++x) {
            if (Probe(bar.GetSafeHwnd(), x, y) == kTrack) {
                return x;
            }
        }
        return kInnerRight + 1;
    }
    plat::COLORREF TileAt(int x, int y) const {
        return tile.GetPixel((x - kInnerLeft) % tile.Width(), (y - 1) % tile.Height());
    }

    ParentWindow parent{plat::Rect{50, 50, 950, 150}};
    CProgressCtrlST bar;
    plat::Image tile;
};

TEST_F(ProgressTest, FilledColumnsFollowThePosition) {
    struct Case {
        int upper;
        int position;
        int storedPosition;
        int filledEnd;  // first track column
    };
    const Case cases[] = {
        {100, 0, 1, kInnerLeft + 16},     // clamped to 1: 2 percent of 840
        {100, 1, 1, kInnerLeft + 16},     //
        {100, 50, 50, kInnerLeft + 428},  // 51 percent
        {100, 98, 98, kInnerRight},       // exactly the inner rectangle
        {100, 99, 99, kInnerRight - 1},   // past 100 percent: one pixel short
        {100, 100, 100, kInnerRight - 1}, {100, 250, 100, kInnerRight - 1},
        {1, 1, 1, kInnerRight - 1},  // a range of width 1 fills at every position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.upper << " position " << c.position);
        bar.SetRange(c.upper);
        bar.SetPos(c.position);
        EXPECT_EQ(bar.GetPos(), c.storedPosition);
        EXPECT_EQ(FilledEnd(), c.filledEnd);
        EXPECT_EQ(Probe(bar.GetSafeHwnd(), c.filledEnd - 1, 6), TileAt(c.filledEnd - 1, 6));
        EXPECT_EQ(Probe(bar.GetSafeHwnd(), 0, 6), kTrack);  // the margin round the inner part
    }
}

TEST_F(ProgressTest, TilesRepeatRightAndDownAndAWideTileShowsItsLeftPart) {
    bar.SetPos(98);
    plat::RunUntilIdle();
    for (int x : {1, 7, 8, 9, 400, 840}) {
        for (int y : {1, 5, 6, 11, 13}) {
            EXPECT_EQ(Probe(bar.GetSafeHwnd(), x, y), TileAt(x, y)) << x << "," << y;
        }
    }
    // One tile wider and taller than the bar.
    tile = MakeTile(1000, 20);
    EXPECT_EQ(bar.SetFillBitmap(tile), 0);
    plat::RunUntilIdle();
    for (int x : {1, 300, 840}) {
        EXPECT_EQ(Probe(bar.GetSafeHwnd(), x, 6), tile.GetPixel(x - 1, 5)) << x;
    }
}

TEST_F(ProgressTest, StepItAloneDoesNotMoveTheBar) {
    bar.SetPos(50);
    const int before = FilledEnd();
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 50);
    EXPECT_EQ(FilledEnd(), before);
}

TEST_F(ProgressTest, WithoutAFillPictureTheControlPaintsItsOwnWay) {
    bar.SetPos(50);
    plat::RunUntilIdle();
    EXPECT_EQ(bar.SetFillBitmap(plat::Image()), 0);
    plat::RunUntilIdle();
    EXPECT_NE(Probe(bar.GetSafeHwnd(), 600, 6), kTrack);
    EXPECT_NE(Probe(bar.GetSafeHwnd(), 100, 6), TileAt(100, 6));
}

TEST_F(ProgressTest, ABorderAndTheVerticalStyleAreHonoured) {
    CProgressCtrlST framed;
    ASSERT_TRUE(framed.Create(parent.hwnd, 1, plat::Rect{10, 40, 110, 60},
                              plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_BORDER));
    framed.SetFillBitmap(MakeTile());
    framed.SetRange(100);
    framed.SetPos(98);
    CProgressCtrlST upright;
    ASSERT_TRUE(upright.Create(parent.hwnd, 2, plat::Rect{200, 10, 220, 90},
                               plat::WS_CHILD | plat::WS_VISIBLE | CProgressCtrlST::kVerticalStyle));
    upright.SetFillBitmap(MakeTile());
    upright.SetRange(100);
    upright.SetPos(50);  // 51 percent of 78 rows: 39
    plat::RunUntilIdle();

    EXPECT_EQ(Probe(framed.GetSafeHwnd(), 0, 0), plat::RGB(0, 0, 0));
    EXPECT_EQ(Probe(framed.GetSafeHwnd(), 1, 5), kTrack);
    EXPECT_NE(Probe(framed.GetSafeHwnd(), 2, 5), kTrack);
    EXPECT_NE(Probe(framed.GetSafeHwnd(), 97, 5), kTrack);
    EXPECT_EQ(Probe(framed.GetSafeHwnd(), 98, 5), kTrack);

    // Inner rows 1..78; the fill grows up from the bottom.
    EXPECT_NE(Probe(upright.GetSafeHwnd(), 10, 78), kTrack);
    EXPECT_NE(Probe(upright.GetSafeHwnd(), 10, 40), kTrack);
    EXPECT_EQ(Probe(upright.GetSafeHwnd(), 10, 39), kTrack);
}

}  // namespace
}  // namespace velmora::test
