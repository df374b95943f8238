#pragma once
// Waiting for a picture's pixel to show on the private X server's screen.
#include <cstdint>
#include <string>

#include "bench/launcher/PrivateXServer.h"
#include "platform/ui/Image.h"

namespace velmora::bench {

// The launcher's picture of that id, drawn by the build.
plat::Image LauncherPicture(int id);
// The picture's pixel as the X server reports it (0x00RRGGBB).
uint32_t ScreenColour(const plat::Image& picture, int x, int y);
// Waits until the screen shows `colour` at (x, y) (or, with `shown` false, anything else); false
// after `seconds`.
bool WaitForPixel(PrivateXServer& server, int x, int y, uint32_t colour, double seconds, bool shown = true);

}  // namespace velmora::bench
