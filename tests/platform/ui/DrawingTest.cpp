// Drawing on 24-bit images: raster operations pixel by pixel, stretching, pattern brushes,
// regions from masks, images from BMP and PNG, and text in the CJK face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Drawing.h"
#include "platform/ui/Region.h"

namespace plat {
namespace {

TEST(BitBlt, CombinesEveryPixelWithTheRasterOperation) {
    struct Row {
        const char* name;
        uint32_t rop;
        COLORREF destination, source, expected;
    };
    const Row rows[] = {
        {"copy", SRCCOPY, RGB(1, 2, 3), RGB(0xF0, 0x0F, 0x55), RGB(0xF0, 0x0F, 0x55)},
        {"and", SRCAND, RGB(0xFF, 0x0F, 0x33), RGB(0xF0, 0xFF, 0x55), RGB(0xF0, 0x0F, 0x11)},
        {"xor", SRCINVERT, RGB(0xFF, 0x0F, 0x33), RGB(0xF0, 0xFF, 0x55), RGB(0x0F, 0xF0, 0x66)},
        {"or", SRCPAINT, RGB(0x01, 0x10, 0x00), RGB(0x02, 0x20, 0x80), RGB(0x03, 0x30, 0x80)},
        {"black", BLACKNESS, RGB(9, 9, 9), RGB(1, 1, 1), RGB(0, 0, 0)},
        {"white", WHITENESS, RGB(9, 9, 9), RGB(1, 1, 1), RGB(255, 255, 255)},
    };
    for (const Row& row : rows) {
        Image target = Image::Create(4, 3, RGB(7, 7, 7));
        Image source = Image::Create(2, 2, row.source);
        DC dc(target);
        dc.FillRect(Rect{1, 1, 3, 3}, row.destination);
        ASSERT_TRUE(dc.BitBlt(1, 1, 2, 2, source, 0, 0, row.rop)) << row.name;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                bool inside = x >= 1 && x < 3 && y >= 1;
                EXPECT_EQ(target.GetPixel(x, y), inside ? row.expected : RGB(7, 7, 7))
                    << row.name << " at " << x << "," << y;
            }
        }
    }
    // The masked-picture recipe of the skin buttons: image XOR, mask AND, image XOR shows the
    // image where the mask is black and keeps the background where it is white.
    Image background = Image::Create(2, 1, RGB(10, 20, 30));
    Image picture = Image::Create(2, 1, RGB(200, 100, 50));
    Image mask = Image::Create(2, 1, RGB(0, 0, 0));
    mask.SetPixel(1, 0, RGB(255, 255, 255));
    DC dc(background);
    dc.BitBlt(0, 0, 2, 1, picture, 0, 0, SRCINVERT);
    dc.BitBlt(0, 0, 2, 1, mask, 0, 0, SRCAND);
    dc.BitBlt(0, 0, 2, 1, picture, 0, 0, SRCINVERT);
    EXPECT_EQ(background.GetPixel(0, 0), RGB(200, 100, 50));
    EXPECT_EQ(background.GetPixel(1, 0), RGB(10, 20, 30));
}

TEST(BitBlt, StaysInsideTheClipTheTargetAndTheSource) {
    Image target = Image::Create(4, 4, RGB(0, 0, 0));
    Image source = Image::Create(3, 3, RGB(255, 0, 0));
    // A DC whose origin is (1, 1) and whose clip is the 2 x 2 square there, like a child window.
    DC dc(target, Point{1, 1}, Rect{1, 1, 3, 3});
    dc.BitBlt(-1, -1, 5, 5, source, -1, -1, SRCCOPY);
    int red = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            red += target.GetPixel(x, y) == RGB(255, 0, 0);
        }
    }
    EXPECT_EQ(red, 4);
    EXPECT_EQ(target.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), CLR_INVALID);
    // A source rectangle reaching past the source draws only what lies inside it.
    Image small = Image::Create(3, 1, RGB(0, 0, 0));
    DC(small).BitBlt(0, 0, 3, 1, source, 2, 0, SRCCOPY);
    EXPECT_EQ(small.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(small.GetPixel(1, 0), RGB(0, 0, 0));
}

TEST(StretchBlt, PicksTheNearestSourcePixel) {
    Image source = Image::Create(2, 2);
    source.SetPixel(0, 0, RGB(1, 0, 0));
    source.SetPixel(1, 0, RGB(2, 0, 0));
    source.SetPixel(0, 1, RGB(3, 0, 0));
    source.SetPixel(1, 1, RGB(4, 0, 0));
    Image big = Image::Create(4, 4);
    DC(big).StretchBlt(0, 0, 4, 4, source, 0, 0, 2, 2, SRCCOPY);
    const uint8_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(big.GetPixel(x, y), RGB(expected[y][x], 0, 0)) << x << "," << y;
        }
    }
    Image shrunk = Image::Create(1, 1);
    DC(shrunk).StretchBlt(0, 0, 1, 1, big, 0, 0, 4, 4, SRCINVERT);
    EXPECT_EQ(shrunk.GetPixel(0, 0), RGB(1, 0, 0));
}

TEST(Brush, PatternTilesFromTheBrushOrigin) {
    Image tile = Image::Create(2, 1);
    tile.SetPixel(0, 0, RGB(10, 0, 0));
    tile.SetPixel(1, 0, RGB(20, 0, 0));
    Brush brush = Brush::Pattern(tile);
    Image target = Image::Create(5, 1);
    DC dc(target, Point{1, 0}, Rect{0, 0, 5, 1});  // the first tile starts at the DC's origin
    dc.FillRect(Rect{-1, 0, 4, 1}, brush);
    const uint8_t expected[] = {20, 10, 20, 10, 20};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(target.GetPixel(x, 0), RGB(expected[x], 0, 0)) << x;
    }
    dc.SetBrushOrigin(Point{1, 0});
    dc.FillRect(Rect{0, 0, 2, 1}, brush);
    EXPECT_EQ(target.GetPixel(1, 0), RGB(20, 0, 0));
    dc.FrameRect(Rect{0, 0, 3, 1}, RGB(1, 1, 1));
    EXPECT_EQ(target.GetPixel(2, 0), RGB(1, 1, 1));
}

// A mask given as rows of colours.
Image MaskOf(const std::vector<std::vector<COLORREF>>& rows) {
    Image mask = Image::Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            mask.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
        }
    }
    return mask;
}

TEST(Region, FromMaskTakesEveryPixelButPureWhite) {
    const COLORREF W = 0xFFFFFF, N = 0xFEFEFE, B = 0x000000, C = RGB(255, 255, 254);
    Image mask = MaskOf({
        {W, W, B, W},
        {N, W, W, C},
        {W, W, W, B},  // only the last pixel of the row is inside
        {W, W, W, W},
    });
    Region region = Region::FromMask(mask);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool inside = (mask.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_EQ(region.Contains(x, y), inside) << x << "," << y;
        }
    }
    EXPECT_FALSE(region.Contains(4, 2));
    EXPECT_EQ(region.Bounds().left, 0);
    EXPECT_EQ(region.Bounds().right, 4);
    EXPECT_EQ(region.Bounds().bottom, 3);
    EXPECT_TRUE(Region::FromMask(MaskOf({{W, W}, {W, W}})).IsEmpty());
}

TEST(Region, CombinesByUnionAndExclusiveOr) {
    // The main window's shape: a rectangle with its white runs cut out by exclusive-or.
    Region shape(Rect{0, 0, 10, 2});
    shape.Xor(Region(Rect{3, 0, 5, 1}));
    shape.Xor(Region(Rect{9, 1, 10, 2}));
    struct Probe {
        int x, y;
        bool inside;
    };
    const Probe probes[] = {{0, 0, true},  {3, 0, false}, {4, 0, false},  {5, 0, true},
                            {9, 1, false}, {8, 1, true},  {10, 0, false}, {-1, 0, false}};
    for (const Probe& p : probes) {
        EXPECT_EQ(shape.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
    }
    Region joined(Rect{0, 0, 2, 2});
    joined.Union(Region(Rect{2, 0, 4, 2}));
    EXPECT_EQ(joined, Region(Rect{0, 0, 4, 2}));
    joined.Offset(1, 1);
    EXPECT_TRUE(joined.Contains(4, 2));
    EXPECT_FALSE(joined.Contains(0, 0));
}

std::string Bmp24(int width, int height, const std::vector<COLORREF>& topDownPixels) {
    int rowSize = (width * 3 + 3) & ~3;
    uint32_t dataSize = static_cast<uint32_t>(rowSize * height), fileSize = 54 + dataSize, offset = 54;
    std::string bmp(54 + dataSize, '\0');
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bmp[at], &v, 2); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, fileSize);
    put32(10, offset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));  // bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        size_t row = 54 + static_cast<size_t>(height - 1 - y) * rowSize;
        for (int x = 0; x < width; ++x) {
            COLORREF c = topDownPixels[static_cast<size_t>(y * width + x)];
            bmp[row + x * 3] = static_cast<char>(GetBValue(c));
            bmp[row + x * 3 + 1] = static_cast<char>(GetGValue(c));
            bmp[row + x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
    }
    return bmp;
}

TEST(Image, DecodesBmpAndPngAndRejectsDamagedData) {
    std::vector<COLORREF> pixels = {RGB(255, 0, 0), RGB(0, 255, 0),     RGB(0, 0, 255),
                                    RGB(1, 2, 3),   RGB(255, 255, 255), RGB(128, 64, 32)};
    std::string bmp = Bmp24(3, 2, pixels);
    Image fromBmp = Image::Decode(bmp.data(), bmp.size());
    ASSERT_FALSE(fromBmp.IsNull());
    ASSERT_EQ(fromBmp.Width(), 3);
    ASSERT_EQ(fromBmp.Height(), 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fromBmp.GetPixel(i % 3, i / 3), pixels[i]) << i;
    }
    std::string png = fromBmp.EncodePng();
    Image fromPng = Image::Decode(png.data(), png.size());
    ASSERT_FALSE(fromPng.IsNull());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fromPng.GetPixel(i % 3, i / 3), pixels[i]) << i;
    }
    EXPECT_TRUE(Image::Decode(bmp.data(), 30).IsNull());
    EXPECT_TRUE(Image::Decode("not an image", 12).IsNull());
    EXPECT_TRUE(Image::LoadFile("missing.png").IsNull());
    ASSERT_TRUE(fromBmp.SavePng("out.png"));
    EXPECT_EQ(Image::LoadFile("out.png").GetPixel(2, 1), RGB(128, 64, 32));
}

int CountColour(const Image& image, COLORREF colour, const Rect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            n += image.GetPixel(x, y) == colour;
        }
    }
    return n;
}

// `text` drawn in white on a black image of `size`, on one line in `rect`, left-aligned and
// centred in its height; `height` gets the height DrawText returned.
Image WhiteOnBlack(const Font& font, const std::wstring& text, Size size, Rect rect, int* height = nullptr) {
    Image image = Image::Create(size.cx, size.cy, RGB(0, 0, 0));
    DC dc(image);
    dc.SelectFont(font);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    const int drawn = dc.DrawText(text, rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (height != nullptr) {
        *height = drawn;
    }
    return image;
}

TEST(DrawText, DrawsChineseInTheMappedFace) {
    Font yahei{L"微软雅黑", 18, 400};
    EXPECT_EQ(FontFamilyFor(yahei.face), "WenQuanYi Micro Hei");
    EXPECT_EQ(CountMissingGlyphs(yahei, L"正在检查更新，请稍候"), 0);

    int height = 0;
    const Image image = WhiteOnBlack(yahei, L"正在检查更新", Size{200, 40}, Rect{10, 10, 190, 30}, &height);
    EXPECT_GT(height, 10);
    EXPECT_LE(height, 26);
    // Glyph pixels: the 180 × 20 rectangle is no longer all black.
    EXPECT_LT(CountColour(image, RGB(0, 0, 0), Rect{10, 10, 190, 30}), 3600 - 100);
    // Nothing outside the rectangle: it clips.
    EXPECT_EQ(CountColour(image, RGB(0, 0, 0), Rect{0, 0, 200, 10}), 2000);
    EXPECT_EQ(CountColour(image, RGB(0, 0, 0), Rect{0, 30, 200, 40}), 2000);
}

// The widest run of blank columns between the first and the last inked column of the text as
// drawn in white on black.
int WidestGapInside(const Font& font, const std::wstring& text) {
    const Image image = WhiteOnBlack(font, text, Size{400, 40}, Rect{0, 0, 400, 40});
    std::vector<bool> inked(400, false);
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 40 && !inked[x]; ++y) {
            inked[x] = image.GetPixel(x, y) != RGB(0, 0, 0);
        }
    }
    int widest = 0, run = 0;
    bool begun = false;
    for (int x = 0; x < 400; ++x) {
        if (inked[x]) {
            if (begun) {
                widest = std::max(widest, run);
            }
            begun = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return widest;
}

// Curly quotation marks in the CJK face's stand-in are drawn narrow, as the original draws them,
// in Latin and in Chinese text: a curly quote leaves no wider gap than a straight one does (a
// full-width glyph leaves most of an em of blank beside it), and the line keeps its height, within
// a pixel of rounding.
TEST(DrawText, CurlyQuotesInTheMappedFaceAreAsNarrowAsStraightOnes) {
    const struct {
        const wchar_t* curly;
        const wchar_t* straight;
    } rows[] = {
        {L"There\u2019s still plenty", L"There's still plenty"},
        {L"the \u2018Play\u2019 button", L"the 'Play' button"},
        {L"say \u201cPlay\u201d now", L"say \"Play\" now"},
        {L"点击\u201c开始游戏\u201d按钮", L"点击\"开始游戏\"按钮"},
    };
    for (const Font& font : {Font{L"微软雅黑", 22, 700}, Font{L"微软雅黑", 18, 400}}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << font.height << " " << font.weight << " " << row.straight);
            const int straight = WidestGapInside(font, row.straight);
            ASSERT_GT(straight, 0);  // the words' spaces at least
            EXPECT_EQ(CountMissingGlyphs(font, row.curly), 0);
            EXPECT_LE(WidestGapInside(font, row.curly), straight + 2);
            DC dc(Image::Create(1, 1));
            dc.SelectFont(font);
            EXPECT_LE(dc.GetTextExtent(row.curly).cy, dc.GetTextExtent(row.straight).cy + 1);
        }
    }
}

TEST(DrawText, CentresWrapsAndEndsWithAnEllipsis) {
    Image image = Image::Create(300, 100, RGB(0, 0, 0));
    DC dc(image);
    dc.SelectFont(Font{L"微软雅黑", 16, 700});
    std::wstring text = L"Velmora 启动器 正在下载更新文件";
    Size full = dc.GetTextExtent(text);
    ASSERT_GT(full.cx, 100);

    Rect measured{0, 0, 80, 0};
    dc.DrawText(text, measured, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_LE(measured.Width(), 80);
    EXPECT_GT(measured.Height(), full.cy);  // more than one line

    Rect oneLine{0, 0, 80, 0};
    dc.DrawText(text, oneLine, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(oneLine.Width(), 80);
    EXPECT_EQ(oneLine.Height(), full.cy);

    // Centred text leaves margins of equal width (within a pixel of rounding) on either side.
    dc.SetTextColor(RGB(0, 255, 0));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    Rect box{0, 40, 300, 80};
    dc.DrawText(L"居中", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int left = 300, right = 0;
    for (int y = 40; y < 80; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (image.GetPixel(x, y) != RGB(0, 0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
    }
    EXPECT_NEAR(left, 300 - right, 1);
    EXPECT_GT(CountColour(image, RGB(0, 0, 255), box), 0);  // the opaque background
}

TEST(LiveDrawingObjects, CountsImagesRegionsBrushesAndContexts) {
    size_t before = LiveDrawingObjects();
    {
        Image image = Image::Create(4, 4);
        Image shared = image;
        Region region(Rect{0, 0, 1, 1});
        Region copy = region;
        Brush brush = Brush::Pattern(image);
        DC dc(image);
        EXPECT_EQ(LiveDrawingObjects(), before + 5);  // one image, two regions, a brush, a DC
    }
    EXPECT_EQ(LiveDrawingObjects(), before);
}

}  // namespace
}  // namespace plat
