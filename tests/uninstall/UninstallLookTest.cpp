// The uninstaller's main window as it looks: where its nine controls stand, the shapes of its
// buttons, and its three texts with their words, size, weight and colour as painted.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Image.h"
#include "platform/ui/Region.h"
#include "skin/CWQSkinText.h"
#include "uninstall/CWQUninstallDlg.h"

using namespace plat;

namespace {

using Box = std::array<int, 4>;  // x, y, width, height in the window

Box Place(HWND window, HWND control) {
    const Rect frame = GetWindowRect(window);
    const Rect r = GetWindowRect(control);
    return Box{r.left - frame.left, r.top - frame.top, r.Width(), r.Height()};
}

class UninstallLook : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog_.Create());
        window_ = dialog_.GetSafeHwnd();
    }
    // The window as painted on `page`.
    Image Painted(WPARAM page) {
        PostMessage(window_, 0x401, page, 0);  // WM_UNINSTALL_PAGE
        RunUntilIdle();
        UpdateWindow(window_);
        RunUntilIdle();
        return WindowImage(window_).Clone();
    }

    CWQUninstallDlg dialog_;
    HWND window_ = nullptr;
};

TEST_F(UninstallLook, NineControlsAtTheirPlacesAndButtonsShapedByTheirMasks) {
    const HWND close = GetDlgItem(window_, 10004);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close, dialog_.CancelButton()->GetSafeHwnd());
    ASSERT_NE(close, dialog_.GoodbyeButton()->GetSafeHwnd());
    const struct {
        const char* name;
        HWND control;
        Box box;
        uint32_t mask;  // 0: not a button
    } rows[] = {
        {"close", close, {725, 18, 15, 16}, 146},
        {"minimise", GetDlgItem(window_, 10005), {677, 24, 17, 4}, 148},
        {"question", GetDlgItem(window_, 10034), {44, 130, 800, 45}, 0},
        {"hint", GetDlgItem(window_, 10035), {44, 170, 500, 30}, 0},
        {"progress", GetDlgItem(window_, 10056), {30, 380, 700, 19}, 0},
        {"uninstall", GetDlgItem(window_, 10003), {570, 336, 160, 48}, 139},
        {"cancel", dialog_.CancelButton()->GetSafeHwnd(), {380, 336, 160, 48}, 137},
        {"farewell", GetDlgItem(window_, 10036), {35, 350, 480, 30}, 0},
        {"goodbye", dialog_.GoodbyeButton()->GetSafeHwnd(), {570, 336, 160, 48}, 144},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        EXPECT_EQ(Place(window_, row.control), row.box);
        if (row.mask != 0) {
            Region shape;
            ASSERT_TRUE(GetWindowRegion(row.control, shape));
            EXPECT_EQ(shape, Region::FromMask(Image::LoadResource(row.mask)));
        }
    }
}

// Where a label's painting differs from the background picture, and the brightest colour there.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int brightest = 0;  // the largest red + green + blue
    COLORREF brightestColour = 0;
};
std::optional<Ink> InkOf(const Image& painted, const Image& background, const Box& box) {
    Ink ink;
    for (int y = box[1]; y < box[1] + box[3]; ++y) {
        for (int x = box[0]; x < box[0] + box[2] && x < painted.Width(); ++x) {
            const COLORREF colour = painted.GetPixel(x, y);
            if (colour == background.GetPixel(x, y)) {
                continue;
            }
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
            const int sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
            if (sum > ink.brightest) {
                ink.brightest = sum;
                ink.brightestColour = colour;
            }
        }
    }
    return ink.right < 0 ? std::nullopt : std::optional<Ink>(ink);
}

TEST_F(UninstallLook, ThreeTextsInWhiteBoldYaHeiOfTheirHeights) {
    const Image background = Image::LoadResource(129);
    ASSERT_FALSE(background.IsNull());
    const struct {
        uint32_t id;
        WPARAM page;
        const wchar_t* text;
        int fontHeight;
        Box box;
    } rows[] = {
        {10034, 0, L"Are you sure you want to uninstall the Quillon Launcher?", 30, {44, 130, 800, 45}},
        {10035, 0, L"There\u2019s still plenty of great content waiting for you.", 22, {44, 170, 500, 30}},
        {10036, 2, L"We look forward to seeing you again soon!", 22, {35, 350, 480, 30}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const CWQSkinText* label = CWQSkinText::FromHandle(GetDlgItem(window_, row.id));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), row.text);
        EXPECT_EQ(label->GetColour(), 0xFFFFFFu);

        // The painted words span the width of the text in that face, height and weight, start
        // at the label's left and lie in the line centred in its height.
        DC dc(Image::Create(1, 1));
        Font font;
        font.face = L"微软雅黑";
        font.height = row.fontHeight;
        font.weight = 700;
        dc.SelectFont(font);
        const Size extent = dc.GetTextExtent(row.text);
        // The hint's label begins 40 pixels below the question's, inside the question's box.
        const Box searched{row.box[0], row.box[1], row.box[2], row.id == 10034 ? 40 : row.box[3]};
        const std::optional<Ink> ink = InkOf(Painted(row.page), background, searched);
        ASSERT_TRUE(ink);
        EXPECT_LE(ink->left - row.box[0], 3);
        EXPECT_NEAR(ink->right - row.box[0], extent.cx, 3);
        const int lineTop = row.box[1] + (row.box[3] - extent.cy) / 2;
        EXPECT_GE(ink->top, lineTop - 1);
        EXPECT_LE(ink->bottom, lineTop + extent.cy + 1);
        EXPECT_EQ(ink->brightestColour, RGB(255, 255, 255));
    }
}

}  // namespace
