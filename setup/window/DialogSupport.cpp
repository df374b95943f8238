/*
 * Paints a window from one picture between a paired BeginPaint and EndPaint; a null picture draws
 * nothing but still completes the paint.
 */
#include "setup/window/DialogSupport.h"

#include "platform/ui/Paint.h"

void PaintBackground(plat::HWND window, const plat::Image& background) {
    plat::PAINTSTRUCT ps;
    plat::DC* dc = plat::BeginPaint(window, ps);
    if (dc == nullptr) {
        return;
    }
    if (!background.IsNull()) {
        dc->BitBlt(0, 0, background.Width(), background.Height(), background, 0, 0, plat::SRCCOPY);
    }
    plat::EndPaint(window, ps);
}
