#pragma once
// Helpers for the skinned-control tests: a shown top-level window painted in one colour that
// records the commands it receives, a pump, and pixel probes on the window's image.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Paint.h"

namespace velmora::test {

// Resource ids of the plain test pictures (tests/skin/data), 20 × 10 each.
enum TestBitmap : uint16_t {
    kRed = 9001,        // normal
    kGreen = 9002,      // pressed
    kBlue = 9003,       // hover
    kGrey = 9004,       // disabled
    kHalfMask = 9005,   // left half inside, top row only its last pixel
    kWhiteMask = 9006,  // all outside
};
inline constexpr plat::COLORREF kRedColour = plat::RGB(200, 30, 30);
inline constexpr plat::COLORREF kGreenColour = plat::RGB(30, 200, 30);
inline constexpr plat::COLORREF kBlueColour = plat::RGB(30, 30, 200);
inline constexpr plat::COLORREF kGreyColour = plat::RGB(128, 128, 128);
inline constexpr plat::COLORREF kParentColour = plat::RGB(10, 20, 30);

struct Command {
    uint16_t id;
    uint16_t code;
};

// A shown top-level window filled with kParentColour.
class ParentWindow {
public:
    explicit ParentWindow(const plat::Rect& rect);
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    plat::HWND hwnd = nullptr;
    std::vector<Command> commands;
};

// Runs the calling thread's messages until `done` or five seconds have passed.
bool PumpUntil(const std::function<bool()>& done);
// The colour at a point of the top-level window's image (client pixels of `window`).
plat::COLORREF Probe(plat::HWND window, int x, int y);
// Writes the window's image to $VELMORA_PREVIEW_DIR/<name>.png when that variable is set, so
// that a person can look at the artwork in place.
void ExportPreview(plat::HWND topLevel, const std::string& name);

}  // namespace velmora::test
