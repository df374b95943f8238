// Where the main window puts its labels, bar, buttons and pages, which pictures its buttons show
// and which addresses its link buttons open, as the window is seen from outside.
#include <array>

#include "platform/ui/DisplayHost.h"
#include "platform/ui/Image.h"
#include "platform/ui/Region.h"
#include "tests/launcher/window/LauncherDlgFixture.h"

namespace velmora::test {
namespace {

using Box = std::array<int, 4>;  // x, y, width, height

// Turns the rectangle's corners into a corner and a size, the form in which the tests write their
// expected places.
Box BoxOf(const plat::Rect& r) {
    return Box{r.left, r.top, r.Width(), r.Height()};
}

// The control's box in window pixels.
Box Place(plat::HWND parent, uint32_t id) {
    // Both rectangles are in the same coordinates, so subtracting the window's corner leaves a
    // place that does not depend on where the window opened. A window at 100, 50 with a control at
    // 133, 728 gives 33, 678.
    const plat::Rect window = plat::GetWindowRect(parent);
    const plat::Rect r = plat::GetWindowRect(plat::GetDlgItem(parent, id));
    return Box{r.left - window.left, r.top - window.top, r.Width(), r.Height()};
}

TEST_F(LauncherDlgTest, LabelsAndBarStandAtTheirPlaces) {
    const struct {
        uint32_t id;
        int x, y, width, height;
    } rows[] = {
        {1011, 33, 678, 100, 20},  {1012, 140, 678, 170, 20}, {1013, 430, 678, 100, 20},
        {1014, 530, 678, 70, 20},  {1015, 33, 735, 100, 20},  {1016, 150, 735, 170, 20},
        {1017, 430, 735, 100, 20}, {1018, 530, 735, 70, 20},  {1002, 33, 645, 842, 15},
        {1021, 33, 625, 250, 20},  {1019, 430, 625, 100, 20}, {1020, 530, 625, 150, 20},
    };
    Open();
    for (const auto& row : rows) {
        EXPECT_EQ(Place(hwnd, row.id), (Box{row.x, row.y, row.width, row.height})) << row.id;
    }
}

// Each button at its place with the size of its picture, showing its normal picture (the start
// button its disabled one until the run is ready) and shaped by its mask picture.
TEST_F(LauncherDlgTest, ButtonsStandAtTheirPlacesWithTheirPictures) {
    const struct {
        uint32_t id;
        int x, y, width, height;
        uint32_t shown, mask;
    } rows[] = {
        {1024, 985, 633, 188, 55, 143, 144},   {1007, 1218, 23, 37, 37, 148, 147},
        {400000, 1165, 23, 37, 37, 151, 150},  {500001, 1210, 110, 37, 36, 154, 153},
        {500002, 990, 571, 181, 44, 160, 159}, {500003, 1210, 200, 37, 36, 157, 156},
        {500004, 1210, 380, 37, 36, 163, 162}, {500005, 1210, 245, 37, 36, 169, 168},
        {500006, 1210, 155, 37, 36, 166, 165}, {500008, 1210, 290, 37, 36, 222, 221},
        {500009, 1210, 335, 37, 36, 228, 227},
    };
    Open();
    // Painting has to be finished before the picture is taken: the update forces the window's
    // pending paint, and the idle run handles what is still queued, such as the buttons' own
    // painting.
    plat::UpdateWindow(hwnd);
    plat::RunUntilIdle();
    const plat::Image screen = plat::WindowImage(hwnd);
    // The window itself has a shape, and pixels outside it are no part of what the user sees.
    // EXPECT_TRUE is used because an ASSERT cannot stand in a lambda that returns a value.
    const plat::Region windowShape = [this] {
        plat::Region shape;
        EXPECT_TRUE(plat::GetWindowRegion(hwnd, shape));
        return shape;
    }();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "button " << row.id);
        const plat::HWND button = plat::GetDlgItem(hwnd, row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(plat::IsWindowVisible(button));
        EXPECT_EQ(Place(hwnd, row.id), (Box{row.x, row.y, row.width, row.height}));
        const plat::Image mask = plat::Image::LoadResource(row.mask);
        plat::Region shape;
        ASSERT_TRUE(plat::GetWindowRegion(button, shape));
        EXPECT_EQ(shape, plat::Region::FromMask(mask));
        const plat::Image picture = plat::Image::LoadResource(row.shown);
        // The sizes are asserted, not just expected, because the loops below run over the row's
        // width and height and would read outside a smaller picture.
        ASSERT_EQ(picture.Width(), row.width);
        ASSERT_EQ(picture.Height(), row.height);
        int compared = 0;
        int different = 0;
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                // Only pixels inside both shapes belong to the button on screen. The button's
                // shape is asked in the button's own pixels and the window's in window pixels, so
                // pixel 0, 0 of button 1007 is looked up at 1218, 23.
                if (!shape.Contains(x, y) || !windowShape.Contains(row.x + x, row.y + y)) {
                    continue;
                }
                ++compared;
                // Differences are counted so that a wrong picture fails once per button; button
                // 1024 alone has up to 188 * 55 = 10340 pixels.
                different += screen.GetPixel(row.x + x, row.y + y) != picture.GetPixel(x, y) ? 1 : 0;
            }
        }
        // Without this, a button whose shape left nothing to compare would pass with no
        // differences.
        EXPECT_GT(compared, 0);
        EXPECT_EQ(different, 0);
    }
}

TEST_F(LauncherDlgTest, ThePagesOpenAtTheirPlacesWithTheirAddresses) {
    Open();
    const std::vector<std::pair<Box, std::wstring>> expected = {
        {Box{25, 180, 391, 225},
         L"https://activity.norvane.example/actv/launcher/launcherbanner/index.html?lan=en"},
        {Box{25, 411, 391, 140},
         L"https://activity.norvane.example/actv/launcher/launchernews/index.html?lan=en"},
    };
    std::vector<std::pair<Box, std::wstring>> opened;
    // The pages are compared in the order in which they were opened, so the upper page has to come
    // first.
    for (const auto& [place, url] : openedPages) {
        opened.emplace_back(BoxOf(place), url);
    }
    EXPECT_EQ(opened, expected);
}

TEST_F(LauncherDlgTest, EachLinkButtonOpensItsAddress) {
    const struct {
        uint16_t command;
        const char* url;
    } rows[] = {
        {41249, "https://www.facebook.com/velmora.example"},
        {41250, "https://store.norvane.example/#/vl"},
        {41251, "https://www.youtube.com/@velmora.example"},
        {41253, "https://www.tiktok.com/@velmora.example"},
        {41254, "https://x.com/velmora_example"},
        {41256, "https://www.reddit.com/r/velmora_example"},
        {41257, "https://discord.gg/velmora-example"},
    };
    Open();
    for (const auto& row : rows) {
        openedUrls.clear();
        // The low word is the command and the high word 0 is the code of a button click, so this
        // arrives as a click would.
        Send(plat::WM_COMMAND, plat::MAKEWPARAM(row.command, 0));
        EXPECT_EQ(openedUrls, std::vector<std::string>{row.url}) << row.command;
    }
    // 41255 is no button's command.
    openedUrls.clear();
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(41255, 0));
    EXPECT_TRUE(openedUrls.empty());
    // The boxes are not cleared in this test, so this covers the links above as well: none of them
    // brought up a message.
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace velmora::test
