/*
 * Centres a window in an area at its present size; a larger window overhangs on opposite sides.
 */
#include "uninstall/UninstallLook.h"

using namespace plat;

void CenterWindowIn(HWND window, const Rect& area) {
    const Rect own = GetWindowRect(window);
    const int left = area.left + (area.Width() - own.Width()) / 2;
    const int top = area.top + (area.Height() - own.Height()) / 2;
    MoveWindow(window, Rect{left, top, left + own.Width(), top + own.Height()}, true);
}
