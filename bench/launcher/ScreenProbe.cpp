/*
 * Converts picture pixels to the screen's colour form and polls the X server for them.
 */
#include "bench/launcher/ScreenProbe.h"

#include <chrono>
#include <thread>

namespace velmora::bench {

plat::Image LauncherPicture(int id) {
    return plat::Image::LoadFile(std::string(VELMORA_LAUNCHER_ART_DIR) + "/" + std::to_string(id) + ".png");
}

uint32_t ScreenColour(const plat::Image& picture, int x, int y) {
    const plat::COLORREF colour = picture.GetPixel(x, y);
    // Red 0x20, green 0x30 and blue 0x40 give 0x00203040.
    return (static_cast<uint32_t>(plat::GetRValue(colour)) << 16) |
           (static_cast<uint32_t>(plat::GetGValue(colour)) << 8) | plat::GetBValue(colour);
}

bool WaitForPixel(PrivateXServer& server, int x, int y, uint32_t colour, double seconds, bool shown) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // A failed read matches no 24-bit colour, so it keeps the wait going when `shown` is true
        // but ends it when false.
        if ((server.Pixel(x, y) == colour) == shown) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

}  // namespace velmora::bench
