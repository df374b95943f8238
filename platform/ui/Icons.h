#pragma once
// Icons: one picture in several sizes, as an icon group resource holds it. A window has a small
// and a big icon (WM_SETICON, whose default handling stores them); the display host shows the
// top-level window's icons on the task bar.
#include <cstdint>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace plat {

struct IconData;
using HICON = const IconData*;

// The icon group resource `id`: every resource of type "ICON" (or "14") with that id, each a PNG
// or BMP picture or an ICO file whose pictures (PNG, or bitmaps without their mask) all count.
// Loaded once and kept for the life of the program, like a shared Win32 icon. nullptr and the last
// error 1814 when there is none, kErrorInvalidParameter when no picture decodes.
HICON LoadIcon(uint32_t id);
// The icon's pictures, largest first; empty for nullptr.
std::vector<Image> IconImages(HICON icon);
// The picture closest to `size` pixels wide: the smallest not narrower, else the largest.
Image IconImage(HICON icon, int size);

// The icon that WM_SETICON stored for the window (ICON_BIG or ICON_SMALL), or nullptr.
HICON GetWindowIcon(HWND hwnd, WPARAM which);

namespace icons {
// WM_SETICON's default handling: stores the icon and returns the previous one.
HICON StoreWindowIcon(HWND hwnd, WPARAM which, HICON icon);
}  // namespace icons

}  // namespace plat
