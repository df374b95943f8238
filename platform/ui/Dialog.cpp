/*
 * Builds dialogs from templates and runs or ends them. CreateDialog makes a hidden window and its
 * children, sends WM_INITDIALOG and shows the window last; DialogBox adds the modal loop and the
 * final destruction. g_owners and g_initialising are shared under g_mutex, and EndDialog uses the
 * latter to recognise a dialog ended during its initialisation.
 */
#include "platform/ui/Dialog.h"

#include <map>
#include <mutex>
#include <set>

namespace plat {
namespace {

std::mutex g_mutex;
// DefDialogProc removes the entry on WM_NCDESTROY, so a custom procedure must pass that message
// on.
std::map<HWND, HWND> g_owners;
std::set<HWND> g_initialising;  // between WM_INITDIALOG and CreateDialog's return

}  // namespace

HWND CreateDialog(const DialogTemplate& dialog, HWND owner, WindowProc proc, void* userData,
                  LPARAM initParam) {
    // Checked before any window is made, so an unknown class leaves no half-built dialog behind.
    for (const DialogControl& control : dialog.controls) {
        if (!FindControlClass(control.className)) {
            return nullptr;
        }
    }
    WindowSpec spec;
    spec.className = dialog.className;
    spec.title = dialog.title;
    spec.rect = dialog.rect;
    spec.style = dialog.style & ~WS_VISIBLE;
    HWND hwnd = CreateWindow(spec, proc ? std::move(proc) : WindowProc(DefDialogProc), userData);
    if (hwnd == nullptr) {
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_owners[hwnd] = owner;
    }
    HWND first = nullptr;
    for (const DialogControl& control : dialog.controls) {
        HWND child =
            CreateControl(hwnd, control.className, control.text, control.id, control.rect, control.style);
        if (first == nullptr) {
            first = child;
        }
    }
    {
        // The lock ends before the message is sent: a handler that calls EndDialog takes the same
        // non-recursive mutex on this thread.
        std::lock_guard<std::mutex> guard(g_mutex);
        g_initialising.insert(hwnd);
    }
    SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_initialising.erase(hwnd);
    }
    // The WM_INITDIALOG handler may have destroyed the dialog or ended it already; in both cases
    // it is not shown.
    if (IsWindow(hwnd) && (dialog.style & WS_VISIBLE) != 0 && !IsModalEndWaiting(hwnd)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

intptr_t DialogBox(const DialogTemplate& dialog, HWND owner, WindowProc proc, void* userData,
                   LPARAM initParam, const ModalOptions& options) {
    HWND hwnd = CreateDialog(dialog, owner, std::move(proc), userData, initParam);
    if (hwnd == nullptr) {
        return -1;
    }
    intptr_t result = RunModalLoop(hwnd, owner, options);
    // The window may have been destroyed while the loop ran.
    if (IsWindow(hwnd)) {
        DestroyWindow(hwnd);
    }
    return result;
}

bool EndDialog(HWND dialog, intptr_t result) {
    // A running modal loop is tried first, then a dialog still initialising, then a modeless one.
    if (EndModal(dialog, result)) {
        return true;
    }
    bool initialising = false;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        initialising = g_initialising.count(dialog) != 0;
    }
    if (initialising) {
        // Ended before its modal run: the run returns at once and the dialog never shows.
        EndModalBeforeItRuns(dialog, result);
        return true;
    }
    // A modeless dialog is hidden; its maker destroys it.
    if (!IsWindow(dialog)) {
        return false;
    }
    ShowWindow(dialog, SW_HIDE);
    return true;
}

HWND GetDialogOwner(HWND dialog) {
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = g_owners.find(dialog);
    return it == g_owners.end() ? nullptr : it->second;
}

LRESULT DefDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                EndDialog(hwnd, LOWORD(wParam));
            }
            return 0;
        case WM_CLOSE:
            // Sent as a command so that the dialog's own procedure sees the cancel first. The high
            // word 0 equals BN_CLICKED, so by default this ends in EndDialog with IDCANCEL.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case WM_NCDESTROY: {
            std::lock_guard<std::mutex> guard(g_mutex);
            g_owners.erase(hwnd);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat
