#pragma once
// The base of the controls that draw themselves, the twin of DialogWindow for a child control. It
// holds the window handle, makes the control of one of the known classes with this object bound to
// it, hands every message to WindowProc (what a control does not handle goes to its class's own
// procedure through Default) and forgets the handle once WM_NCDESTROY has been handled.
//
// The object and its window live on the thread that makes the window. The object must outlive the
// window or be destroyed first: destroying the object destroys a window still open on that thread
// without calling back into the object, and a window left behind acts as a plain control of its class.
#include <cstdint>
#include <string>

#include "platform/ui/Controls.h"

namespace plat {

class ControlWindow {
public:
    virtual ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object bound to a window made by a ControlWindow; nullptr for any other window, and for
    // one whose object has gone. Any thread; the object is the window thread's to use.
    static ControlWindow* FromHandle(HWND hwnd);

protected:
    ControlWindow() = default;

    // Makes the control, with an empty text, as a child of `parent` (CreateControl's meaning of the
    // arguments). False when no window was made.
    bool CreateControlWindow(HWND parent, const std::string& className, uint32_t id, const Rect& rect,
                             uint32_t style);
    // Every message of the control, WM_NCDESTROY included; what a control does not handle goes to
    // Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control class's own procedure.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

private:
    static LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    plat::WindowProc m_classProc;
};

}  // namespace plat
