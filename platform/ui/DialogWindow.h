#pragma once
// The base of the programs' dialog windows. It holds the window handle, makes the dialog from the
// template the derived window gives, modally or modeless, hands WM_INITDIALOG to OnInitDialog and
// every other message to WindowProc; the window ends it with EndDialog(m_hWnd, result). Derived
// windows keep only their own behaviour.
//
// The object and its window live on the thread that makes the window; the object must outlive it.
// Destroying the object destroys a window still open without calling back into the object.
#include <cstdint>

#include "platform/ui/Dialog.h"

namespace plat {

class DialogWindow {
public:
    virtual ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Makes the dialog, runs it modally on the calling thread with the owner disabled and destroys
    // it; the result given to EndDialog, or -1 when it could not be made or ended otherwise.
    virtual intptr_t DoModal();
    // Makes the dialog without a modal run (its maker runs the messages; EndDialog then only hides
    // it); false when it could not be made.
    bool Create();
    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetOwner() const { return m_owner; }

protected:
    explicit DialogWindow(HWND owner = nullptr) : m_owner(owner) {}

    // The template the dialog is made from, asked for each time it is made.
    virtual DialogTemplate GetTemplate() const = 0;
    // WM_INITDIALOG; true lets the dialog take the focus as usual.
    virtual bool OnInitDialog() { return true; }
    // Every other message; what a window does not handle goes to its base, here DefDialogProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Sees each message of the thread during the modal run before it is dispatched; true consumes it.
    virtual bool PreTranslateMessage(Msg& msg);
    // For PreTranslateMessage of the windows that Escape must not close.
    static bool IsEscapeKey(const Msg& msg);

    HWND m_hWnd = nullptr;

private:
    static LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_owner = nullptr;
};

}  // namespace plat
