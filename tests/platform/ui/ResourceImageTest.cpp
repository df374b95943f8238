// Bitmaps from the program's linked resources: BMP files, bitmaps kept without their file
// header (as Windows keeps bitmap resources) and PNG.
#include <gtest/gtest.h>

#include "platform/ui/Image.h"

namespace plat {
namespace {

TEST(ImageResource, LoadsBitmapsWithOrWithoutFileHeaderAndPng) {
    const COLORREF expected[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                     {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 64, 32)}};
    for (uint32_t id : {130u, 131u, 132u}) {
        Image image = Image::LoadResource(id);
        ASSERT_FALSE(image.IsNull()) << id;
        ASSERT_EQ(image.Width(), 3) << id;
        ASSERT_EQ(image.Height(), 2) << id;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(image.GetPixel(x, y), expected[y][x]) << id << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(Image::LoadResource(999).IsNull());
}

}  // namespace
}  // namespace plat
