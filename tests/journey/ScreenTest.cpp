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

// The colour of the pixel at (2, 2) of a PNG file; -1 when it cannot be read.
long CornerColour(const std::string& pngPath) {
    cairo_surface_t* picture = cairo_image_surface_create_from_png(pngPath.c_str());
    long colour = -1;
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(picture) > 2 &&
        cairo_image_surface_get_height(picture) > 2) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture));
        colour = pixels[2 * cairo_image_surface_get_stride(picture) / 4 + 2] & 0xFFFFFF;
    }
    cairo_surface_destroy(picture);
    return colour;
}

TEST(XScreen, FindsTheGameWindowByItsProcessAndCapturesIt) {
    // A loaded machine may take long to start the game (its first start in a fresh home fills the
    // font caches) and to draw its first frame: both are waited for, with room to spare, and the
    // game stays until the test ends it.
    constexpr std::chrono::seconds kGenerous(120);
    velmora::tools::XScreen screen;
    ASSERT_TRUE(screen.Open());
    ASSERT_TRUE(velmora::tools::CopyWithVersionStamp(VELMORA_GAME_PROGRAM, "client/Velmora.exe", "1.0.3"));
    ::setenv("VELMORA_GAME_SECONDS", "600", 1);
    auto game = plat::CreateProcess("client/Velmora.exe", "client");
    ASSERT_NE(game, nullptr);
    // However the test ends, the game goes with it.
    struct EndOfGame {
        plat::Process& game;
        ~EndOfGame() {
            game.Terminate(0);
            game.Wait(10000);
        }
    } endOfGame{*game};

    ScreenWindow window;
    ASSERT_TRUE(velmora::tools::WaitUntil(kGenerous, [&] {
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
    // The first frame shows the game's own background.
    EXPECT_TRUE(velmora::tools::WaitUntil(
        kGenerous,
        [&] { return screen.Capture(window.rect, "game.png") && CornerColour("game.png") == 0x14202C; }))
        << std::hex << CornerColour("game.png");

    cairo_surface_t* picture = cairo_image_surface_create_from_png("game.png");
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), window.rect.width);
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
