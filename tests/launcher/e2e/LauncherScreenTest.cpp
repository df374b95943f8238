// Launcher.exe on an X server (run under Xvfb): the ready window shows the pictures the launcher
// paints off screen, at the top-left corner of the screen, and a real click on the start button
// at its place from the layout starts the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ui/Image.h"
#include "platform/ui/WindowTree.h"
#include "tests/launcher/e2e/LauncherEndToEndSupport.h"
#include "tests/support/XScreen.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The start button's place and size (layout of the main window, which opens at the screen's
// origin), its normal and disabled pictures.
constexpr int kStartX = 985;
constexpr int kStartY = 633;
constexpr uint32_t kStartNormal = 145;
constexpr uint32_t kStartDisabled = 143;

bool WaitForScreenPixel(int x, int y, plat::COLORREF colour, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ScreenPixel(x, y) == colour) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(LauncherScreenTest, TheReadyWindowOnScreenAndAClickOnStart) {
    const plat::Image background = plat::Image::LoadResource(130);
    const plat::Image fill = plat::Image::LoadResource(131);
    const plat::Image start = plat::Image::LoadResource(kStartNormal);
    const plat::Image disabled = plat::Image::LoadResource(kStartDisabled);
    ASSERT_FALSE(background.IsNull() || fill.IsNull() || start.IsNull() || disabled.IsNull());
    // A point of the button where the enabled and the disabled pictures differ.
    plat::Point probe{start.Width() / 2, start.Height() / 2};
    for (int x = 4;
         x < start.Width() - 4 && start.GetPixel(probe.x, probe.y) == disabled.GetPixel(probe.x, probe.y);
         ++x) {
        probe = plat::Point{x, start.Height() / 2};
    }
    ASSERT_NE(start.GetPixel(probe.x, probe.y), disabled.GetPixel(probe.x, probe.y));

    // Keep the pointer off the window, so that no button shows its hover picture.
    MovePointer(1900, 1000);
    LauncherRun run;
    ASSERT_TRUE(run.Start(false));
    const bool ready =
        WaitForScreenPixel(kStartX + probe.x, kStartY + probe.y, start.GetPixel(probe.x, probe.y), 120);
    if (!ready) {
        SaveScreenPng((fs::current_path() / "screen.png").string());
    }
    ASSERT_TRUE(ready) << run.Logs();

    // The background where no control lies, the filled progress bar and the start button.
    const plat::Point backgroundPoints[] = {{700, 40}, {640, 500}, {900, 700}};
    for (plat::Point p : backgroundPoints) {
        if (background.GetPixel(p.x, p.y) != plat::RGB(255, 255, 255)) {
            EXPECT_EQ(ScreenPixel(p.x, p.y), background.GetPixel(p.x, p.y)) << p.x << "," << p.y;
        }
    }
    // The bar's filled part starts one pixel inside it (33, 645) with the fill picture's first tile.
    EXPECT_EQ(ScreenPixel(33 + 1 + 20, 645 + 1 + 5), fill.GetPixel(20, 5));
    EXPECT_EQ(ScreenPixel(kStartX + 20, kStartY + 20), start.GetPixel(20, 20));

    ASSERT_TRUE(ClickAt(kStartX + start.Width() / 2, kStartY + start.Height() / 2));
    ASSERT_TRUE(run.WaitForLauncherEnd(60)) << run.Logs();
    const std::vector<std::string> record = run.WaitForGameRecord(30);
    ASSERT_EQ(record.size(), 2u) << run.Logs();
    EXPECT_EQ(record[0], "..\\client\\Velmora.exe -runbin ");
}

}  // namespace
}  // namespace velmora::test
