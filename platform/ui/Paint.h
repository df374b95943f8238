#pragma once
// The paint cycle: a window paints in its WM_PAINT handler between BeginPaint and EndPaint, on
// its owning thread, into its part of the top-level window's image (WindowImage in
// DisplayHost.h). BeginPaint validates the window and sends WM_ERASEBKGND with the DC; the DC is
// clipped to the invalid area and to the window's visible part. GetDC draws outside the cycle.
// The DC returned belongs to the layer until EndPaint or ReleaseDC.
#include "platform/ui/Drawing.h"
#include "platform/ui/Window.h"

namespace plat {

struct PAINTSTRUCT {
    DC* hdc = nullptr;
    Rect rcPaint;  // the invalid area, client pixels
};

DC* BeginPaint(HWND hwnd, PAINTSTRUCT& paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT& paint);
DC* GetDC(HWND hwnd);
void ReleaseDC(HWND hwnd, DC* dc);

namespace paint {
// Internal: drops the image of a destroyed window.
void ForgetWindow(HWND hwnd);
}  // namespace paint

}  // namespace plat
