#include "bench/support/MessageWatch.h"

namespace velmora::bench {

plat::HWND MakeWatchingMainWindow(plat::UINT awaited, bool* seen) {
    plat::WindowSpec spec;
    spec.className = "BenchMainWindow";
    spec.messageOnly = true;
    return plat::CreateWindow(
        spec, [awaited, seen](plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
            if (message == awaited) {
                *seen = true;
            }
            // The procedures' own messages (0x4500 and up) are answered with 0.
            return message < 0x4500 ? plat::DefWindowProc(hwnd, message, wParam, lParam) : 0;
        });
}

}  // namespace velmora::bench
