// The transparent text label: its size from its text, where its ink lands (vertical and
// horizontal centring, wrapping, the clamp of a tall text), the parent area it asks to repaint,
// and the lookup of a label from its window.
#include "skin/CWQSkinText.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/skin/ControlsTestSupport.h"

namespace velmora::test {
namespace {

constexpr plat::COLORREF kInk = plat::RGB(255, 255, 255);
constexpr wchar_t kFace[] = L"微软雅黑";

struct Ink {
    int left, top, right, bottom;  // bounds of the pixels that differ from the parent, exclusive
};

class SkinTextTest : public testing::Test {
protected:
    std::unique_ptr<CWQSkinText> Make(const std::wstring& text, int width, int height, int fontHeight = 20,
                                      int weight = 400, int x = 10, int y = 10) {
        auto label = CreateSkinText(parent.hwnd, 10032, text, x, y, width, height, kInk, fontHeight, weight,
                                    kFace, L"", L"");
        EXPECT_NE(label, nullptr);
        return label;
    }
    // Where the label's text was drawn, in the label's pixels.
    std::optional<Ink> InkOf(const CWQSkinText& label) {
        plat::RunUntilIdle();
        const plat::Rect rect = plat::GetClientRect(label.GetSafeHwnd());
        std::optional<Ink> ink;
        for (int y = 0; y < rect.Height(); ++y) {
            for (int x = 0; x < rect.Width(); ++x) {
                if (Probe(label.GetSafeHwnd(), x, y) == kParentColour) {
                    continue;
                }
                if (!ink) {
                    ink = Ink{x, y, x + 1, y + 1};
                }
                ink->left = std::min(ink->left, x);
                ink->right = std::max(ink->right, x + 1);
                ink->bottom = y + 1;
            }
        }
        return ink;
    }
    static plat::Size OneLine(const std::wstring& text, int height, int weight) {
        plat::DC dc(plat::Image::Create(4, 4));
        plat::Font font;
        font.face = kFace;
        font.height = height;
        font.weight = weight;
        dc.SelectFont(font);
        return dc.GetTextExtent(text);
    }

    ParentWindow parent{plat::Rect{0, 0, 700, 300}};
};

TEST_F(SkinTextTest, ALabelWithoutSizeTakesItsOneLineExtentInItsOwnFont) {
    const std::wstring text = L"Required Storage Space:10GB   ";
    for (int weight : {400, 700}) {
        SCOPED_TRACE(weight);
        auto label = Make(text, 0, 0, 18, weight);
        const plat::Rect rect = plat::GetWindowRect(label->GetSafeHwnd());
        const plat::Size expected = OneLine(text, 18, weight);
        EXPECT_EQ(rect.Width(), expected.cx);
        EXPECT_EQ(rect.Height(), expected.cy);
        EXPECT_EQ(plat::GetWindowRect(label->GetSafeHwnd()).left, 10);
        EXPECT_TRUE(plat::IsWindowVisible(label->GetSafeHwnd()));
    }
    // A given size is kept.
    auto sized = Make(text, 300, 22);
    EXPECT_EQ(plat::GetWindowRect(sized->GetSafeHwnd()).Width(), 300);
    EXPECT_EQ(plat::GetWindowRect(sized->GetSafeHwnd()).Height(), 22);
}

TEST_F(SkinTextTest, TextIsCentredVerticallyLeftAlignedUntilToldAndWrapsAtWords) {
    const plat::Size line = OneLine(L"and", 20, 400);
    auto label = Make(L"and", 200, 100);
    EXPECT_TRUE(label->IsVCentred());
    EXPECT_FALSE(label->IsHCentred());
    std::optional<Ink> ink = InkOf(*label);
    ASSERT_TRUE(ink);
    const int lineTop = (100 - line.cy) / 2;
    EXPECT_GE(ink->top, lineTop);
    EXPECT_LE(ink->bottom, lineTop + line.cy);
    EXPECT_LT(ink->left, 4);

    label->SetHCenter();
    ink = InkOf(*label);
    ASSERT_TRUE(ink);
    // The parent repaints the area shrunk by 2 pixels, so only the right edge tells.
    EXPECT_NEAR(ink->right, (200 + line.cx) / 2, 3);

    // Three words in a label one word wide: three lines, the first starting at the top because
    // the wrapped text is taller than the label.
    auto narrow = Make(L"alpha beta gamma", OneLine(L"alpha", 20, 400).cx + 2, line.cy * 2, 20, 400, 300);
    ink = InkOf(*narrow);
    ASSERT_TRUE(ink);
    EXPECT_LT(ink->top, line.cy / 2);
    EXPECT_GT(ink->bottom, line.cy + line.cy / 2);  // a second line below the first
}

TEST_F(SkinTextTest, SettingTextAsksTheParentToRepaintTheLabelAreaShrunkByTwo) {
    auto label = Make(L"C:\\Velmora", 300, 20, 20, 400, 322, 60);
    plat::RunUntilIdle();
    plat::Rect dirty;
    ASSERT_FALSE(plat::GetUpdateRect(parent.hwnd, dirty));
    label->SetText(L"/home/player/Velmora");
    ASSERT_TRUE(plat::GetUpdateRect(parent.hwnd, dirty));
    EXPECT_EQ(dirty.left, 324);
    EXPECT_EQ(dirty.top, 62);
    EXPECT_EQ(dirty.right, 620);
    EXPECT_EQ(dirty.bottom, 78);
    EXPECT_EQ(label->GetText(), L"/home/player/Velmora");
    const std::optional<Ink> ink = InkOf(*label);
    ASSERT_TRUE(ink);
    // The new text is longer than the old one, so its ink reaches further right.
    EXPECT_GT(ink->right, OneLine(L"C:\\Velmora", 20, 400).cx);
}

TEST_F(SkinTextTest, ALabelIsFoundFromItsWindowUntilItGoes) {
    auto link =
        CreateSkinText(parent.hwnd, 10033, L"User Agreement ", 635, 30, 0, 0, 0x7EFEFC, 20, 400, kFace,
                       L"url", L"https://www.norvane.example/legaldoc/9283746501928/en/agreement.html");
    ASSERT_NE(link, nullptr);
    const plat::HWND hwnd = link->GetSafeHwnd();
    EXPECT_EQ(plat::GetDlgItem(parent.hwnd, 10033), hwnd);
    CWQSkinText* found = CWQSkinText::FromHandle(hwnd);
    ASSERT_EQ(found, link.get());
    EXPECT_EQ(found->GetName(), L"url");
    EXPECT_EQ(found->GetText(), L"User Agreement ");  // the trailing blank stays
    EXPECT_EQ(found->GetColour(), 0x7EFEFCu);
    EXPECT_EQ(CWQSkinText::FromHandle(parent.hwnd), nullptr);
    // Clicks reach the label itself rather than passing to the parent.
    EXPECT_NE(plat::SendMessage(hwnd, plat::WM_NCHITTEST, 0, 0), plat::HTTRANSPARENT);

    plat::DestroyWindow(hwnd);
    EXPECT_EQ(CWQSkinText::FromHandle(hwnd), nullptr);
    EXPECT_EQ(link->GetSafeHwnd(), nullptr);
    link->SetText(L"gone");  // nothing to repaint, nothing breaks

    auto other = Make(L"and", 0, 0);
    const plat::HWND otherWindow = other->GetSafeHwnd();
    other.reset();
    EXPECT_FALSE(plat::IsWindow(otherWindow));
    EXPECT_EQ(CWQSkinText::FromHandle(otherWindow), nullptr);
}

}  // namespace
}  // namespace velmora::test
