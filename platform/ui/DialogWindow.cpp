/*
 * Ties a dialog's window to its C++ object: DoModal and Create pass `this` as the user data, and
 * the static Dispatch reads it back for each message. Dispatch takes the handle from the first
 * message that finds the object, so OnInitDialog and WindowProc can use m_hWnd before Create or
 * DoModal has returned.
 */
#include "platform/ui/DialogWindow.h"

namespace plat {

DialogWindow::~DialogWindow() {
    ReleaseObjectWindow(m_hWnd);
}

intptr_t DialogWindow::DoModal() {
    ModalOptions options;
    options.preTranslate = [this](Msg& msg) { return PreTranslateMessage(msg); };
    const intptr_t result = DialogBox(GetTemplate(), m_owner, Dispatch, this, 0, options);
    m_hWnd = nullptr;
    return result;
}

bool DialogWindow::Create() {
    return CreateDialog(GetTemplate(), m_owner, Dispatch, this) != nullptr;
}

LRESULT DialogWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDialogProc(m_hWnd, message, wParam, lParam);
}

bool DialogWindow::PreTranslateMessage(Msg&) {
    return false;
}

bool DialogWindow::IsEscapeKey(const Msg& msg) {
    return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
}

LRESULT DialogWindow::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<DialogWindow*>(GetWindowUserData(hwnd));
    if (self == nullptr) {
        return DefDialogProc(hwnd, message, wParam, lParam);
    }
    if (self->m_hWnd == nullptr) {
        self->m_hWnd = hwnd;  // messages sent while the dialog is being made
    }
    if (message == WM_INITDIALOG) {
        return self->OnInitDialog() ? 1 : 0;
    }
    const LRESULT result = self->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Cleared only after WindowProc has run, so a handler of WM_NCDESTROY still finds its
        // handle in m_hWnd.
        self->m_hWnd = nullptr;
    }
    return result;
}

}  // namespace plat
