/*
 * Routes a control's messages into a C++ object and from there to the class's procedure. Dispatch
 * finds the object in the window's user data and calls its WindowProc, which by default goes
 * through Default to m_classProc. When the user data is null, ClassDefault answers instead.
 */
#include "platform/ui/ControlWindow.h"

#include <mutex>

#include "platform/ui/WindowCore.h"

namespace plat {
namespace {

using core::Core;
using core::WindowRecord;
using RawProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The class's procedure for a window whose object has gone.
LRESULT ClassDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const plat::WindowProc proc = FindControlClass(GetClassName(hwnd));
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

ControlWindow::~ControlWindow() {
    ReleaseObjectWindow(m_hWnd);
}

ControlWindow* ControlWindow::FromHandle(HWND hwnd) {
    // Only a window whose procedure is Dispatch carries a ControlWindow as its user data.
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    const WindowRecord* record = Core::Get().Find(hwnd);
    if (record == nullptr || !record->proc) {
        return nullptr;
    }
    // proc points into the record, so it is used only while the mutex is held. The comparison with
    // Dispatch must come before the cast, as other windows may keep anything in their user data.
    const RawProc* proc = record->proc->target<RawProc>();
    if (proc == nullptr || *proc != &ControlWindow::Dispatch) {
        return nullptr;
    }
    return static_cast<ControlWindow*>(record->userData);
}

bool ControlWindow::CreateControlWindow(HWND parent, const std::string& className, uint32_t id,
                                        const Rect& rect, uint32_t style) {
    // Set before the window is made, since messages sent during creation already reach Default.
    m_classProc = FindControlClass(className);
    const RawProc dispatch = &ControlWindow::Dispatch;
    const HWND hwnd = CreateControl(parent, className, L"", id, rect, style, dispatch, this);
    if (hwnd == nullptr) {
        return false;
    }
    m_hWnd = hwnd;
    return true;
}

LRESULT ControlWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT ControlWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_classProc ? m_classProc(m_hWnd, message, wParam, lParam)
                       : DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT ControlWindow::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<ControlWindow*>(GetWindowUserData(hwnd));
    if (self == nullptr) {
        return ClassDefault(hwnd, message, wParam, lParam);
    }
    if (self->m_hWnd == nullptr) {
        self->m_hWnd = hwnd;  // messages sent while the control is being made
    }
    const LRESULT result = self->WindowProc(message, wParam, lParam);
    // Cleared after the handler, which may still need the handle. self is used here, so WindowProc
    // must not delete the object.
    if (message == WM_NCDESTROY) {
        self->m_hWnd = nullptr;
    }
    return result;
}

}  // namespace plat
