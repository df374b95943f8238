#pragma once
// What the installer's two dialogs share in their plumbing: what a click command is, and the
// painting of a background picture.
#include "platform/ui/Dialog.h"
#include "platform/ui/Image.h"

// Whether a WM_COMMAND is a click (BN_CLICKED, STN_CLICKED), the only notification that the
// dialogs' command ranges take; a label's double-click notification, for one, is no command.
inline bool IsClickCommand(plat::WPARAM wParam) {
    return plat::HIWORD(wParam) == plat::BN_CLICKED;
}

// WM_PAINT of a dialog drawn from one picture: the picture at (0, 0), at its full size.
void PaintBackground(plat::HWND window, const plat::Image& background);
