#pragma once
// Dialogs built from templates written in code: a top-level window with child controls at given
// ids and rectangles, WM_INITDIALOG, and a modal run with a result (Modal.h). The dialog's
// procedure calls DefDialogProc for what it does not handle. Owning thread only.
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Modal.h"

namespace plat {

struct DialogControl {
    std::string className;  // a class known to FindControlClass
    std::wstring text;
    uint32_t id = 0;
    Rect rect;  // client pixels of the dialog
    uint32_t style = WS_CHILD | WS_VISIBLE;
};

struct DialogTemplate {
    std::string className = "#32770";
    std::wstring title;
    Rect rect;  // screen pixels
    uint32_t style = WS_POPUP;
    std::vector<DialogControl> controls;
};

// Creates the dialog and its controls, sends WM_INITDIALOG (wParam the first control, lParam
// `initParam`) and shows it unless the template hides it; nullptr when a control's class is
// unknown (nothing is left behind).
HWND CreateDialog(const DialogTemplate& dialog, HWND owner, WindowProc proc, void* userData = nullptr,
                  LPARAM initParam = 0);
// CreateDialog, a modal loop disabling `owner`, and the dialog's destruction; returns the result
// given to EndDialog, or -1 when the dialog could not be made or ended otherwise.
intptr_t DialogBox(const DialogTemplate& dialog, HWND owner, WindowProc proc, void* userData = nullptr,
                   LPARAM initParam = 0, const ModalOptions& options = {});
bool EndDialog(HWND dialog, intptr_t result);
// The owner given to CreateDialog, or nullptr.
HWND GetDialogOwner(HWND dialog);

// WM_COMMAND IDOK and IDCANCEL (from the keys or from buttons with those ids) end the dialog with
// that id; WM_CLOSE is WM_COMMAND IDCANCEL;
// WM_NCHITTEST and the rest as DefWindowProc.
LRESULT DefDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat
