// The journey's view of the X display: the sample game's window is found by the process that owns
// it, and its picture shows the game's own colours.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/base/Process.h"
#include "tools/journey/Waiting.h"
#include "tools/journey/XScreen.h"
#include "tools/sample-game/GameRecord.h"

namespace {

namespace fs = std::filesystem;
using velmora::tools::ScreenWindow;

TEST(XScreen, FindsTheGameWindowByItsProcessAndCapturesIt) {
    velmora::tools::XScreen screen;
    ASSERT_TRUE(screen.Open());
    ASSERT_TRUE(velmora::tools::CopyWithVersionStamp(VELMORA_GAME_PROGRAM, "client/Velmora.exe", "1.0.3"));
    ::setenv("VELMORA_GAME_SECONDS", "30", 1);
    auto game = plat::CreateProcess("client/Velmora.exe", "client");
    ASSERT_NE(game, nullptr);

    ScreenWindow window;
    ASSERT_TRUE(velmora::tools::WaitUntil(std::chrono::seconds(20), [&] {
        for (const ScreenWindow& candidate : screen.VisibleWindows()) {
            if (candidate.pid == game->Pid()) {
                window = candidate;
                return true;
            }
        }
        return false;
    }));
    EXPECT_GE(window.rect.width, 640);
    EXPECT_GE(window.rect.height, 360);
    velmora::tools::Pause(std::chrono::milliseconds(500));  // the first frame
    ASSERT_TRUE(screen.Capture(window.rect, "game.png"));
    game->Terminate(0);
    game->Wait(10000);

    cairo_surface_t* picture = cairo_image_surface_create_from_png("game.png");
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), window.rect.width);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture));
    EXPECT_EQ(pixels[2 * cairo_image_surface_get_stride(picture) / 4 + 2] & 0xFFFFFF,
              0x14202Cu);  // background
    cairo_surface_destroy(picture);

    ASSERT_TRUE(velmora::tools::WriteThumbnail("game.png", "small.png", 160));
    cairo_surface_t* small = cairo_image_surface_create_from_png("small.png");
    EXPECT_EQ(cairo_image_surface_get_width(small), 160);
    EXPECT_EQ(cairo_image_surface_get_height(small),
              (window.rect.height * 160 + window.rect.width / 2) / window.rect.width);
    cairo_surface_destroy(small);
    EXPECT_FALSE(velmora::tools::WriteThumbnail("missing.png", "none.png", 160));
}

}  // namespace
