#pragma once
// What the installer's two dialogs share in their plumbing: the static procedure that hands each
// message to the dialog object, and the painting of a background picture.
#include "platform/ui/Dialog.h"
#include "platform/ui/Image.h"

// The dialog procedure of `Dialog`, whose object is the window's user data and which has members
// m_hWnd and WindowProc(message, wParam, lParam).
template <typename Dialog>
plat::LRESULT DispatchToDialog(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                               plat::LPARAM lParam) {
    auto* self = static_cast<Dialog*>(plat::GetWindowUserData(hwnd));
    if (self == nullptr) {
        return plat::DefDialogProc(hwnd, message, wParam, lParam);
    }
    if (self->m_hWnd == nullptr) {
        self->m_hWnd = hwnd;  // messages sent while the dialog is being created
    }
    return self->WindowProc(message, wParam, lParam);
}

// Whether a WM_COMMAND is a click (BN_CLICKED, STN_CLICKED), the only notification that the
// dialogs' command ranges take; a label's double-click notification, for one, is no command.
inline bool IsClickCommand(plat::WPARAM wParam) {
    return plat::HIWORD(wParam) == plat::BN_CLICKED;
}

// WM_PAINT of a dialog drawn from one picture: the picture at (0, 0), at its full size.
void PaintBackground(plat::HWND window, const plat::Image& background);
