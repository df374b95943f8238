#pragma once
// The standard controls the windows build on: static text, push button (also check box, radio
// button and owner-drawn) and progress bar, each a window class with a procedure that derived
// controls call for the default processing (as a subclassed control calls its base). Controls
// run on their owning thread. Class names compare without regard to ASCII case.
//
// Static ("STATIC"): paints its text on what the parent answers to WM_CTLCOLORSTATIC (wParam the
//   DC, lParam the control; the answer a const Brush*, 0 for the face colour); the parent may set
//   the text colour, background mode and font on the DC. SS_CENTER, SS_RIGHT, SS_CENTERIMAGE
//   (vertical centring) and SS_ENDELLIPSIS choose the layout; other text wraps at words. Without
//   SS_NOTIFY it answers WM_NCHITTEST with HTTRANSPARENT, so clicks reach the parent; with it, a
//   left press sends WM_COMMAND (low 16 bits of the id, STN_CLICKED; a double click STN_DBLCLK)
//   with the control's handle to the parent.
// Button ("BUTTON"): a left press takes the focus and the capture and shows the pushed state,
//   which follows the mouse in and out; a release inside sends WM_COMMAND (low 16 bits of the id,
//   BN_CLICKED) with the button's handle to the parent; so does the space key (press, release).
//   A double click is a second press. BS_AUTOCHECKBOX and BS_AUTORADIOBUTTON toggle or set their
//   check before the notification. BS_OWNERDRAW paints through WM_DRAWITEM (DRAWITEMSTRUCT).
// Progress bar ("msctls_progress32"): PBM_* messages; range 0 to 100 and step 10 at first.
#include <string>

#include "platform/ui/Drawing.h"
#include "platform/ui/Window.h"

namespace plat {

inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kProgressClass = "msctls_progress32";

// Owner drawing record of WM_DRAWITEM (lParam); valid during the call.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;  // ODS_*
    HWND hwndItem = nullptr;
    DC* hDC = nullptr;
    Rect rcItem;
};

// System colours used by the controls.
enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNTEXT = 18
};
COLORREF GetSysColor(int index);

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers a class that dialog templates and CreateControl can name (replacing one of the same
// name). The three standard classes are always known.
void RegisterControlClass(const std::string& className, WindowProc proc);
// The class's procedure, or an empty function for an unknown class.
WindowProc FindControlClass(const std::string& className);

// Creates a child control of a known class; nullptr for an unknown class. `style` takes WS_VISIBLE
// to show it. A `proc` replaces the class's procedure (a subclass that calls it for the rest).
HWND CreateControl(HWND parent, const std::string& className, const std::wstring& text, uint32_t id,
                   const Rect& rect, uint32_t style, WindowProc proc = nullptr, void* userData = nullptr);

// The next (or previous) visible, enabled control of the group of `control`: the siblings from a
// WS_GROUP control up to the next one, in creation order, wrapping round; `control` itself when it
// is alone.
HWND GetNextDlgGroupItem(HWND parent, HWND control, bool previous);

}  // namespace plat
