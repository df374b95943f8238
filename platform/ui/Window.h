#pragma once
// Windows as message targets. A window belongs to the thread that created it and its procedure
// runs only on that thread. Any thread may send: a send from the owning thread is a direct call;
// from another thread it is queued and the sender blocks until the owner has handled it, while
// the sender keeps serving sends addressed to its own windows, so two threads that send to each
// other never deadlock. Every wait point of the owner (message loop, modal loop, a
// message-pumping wait, its own outgoing send) serves sends. Post queues and returns at once.
// A send to a destroyed window returns 0 at once, and frees a sender already waiting on it.
// Texts and records passed by pointer in a sent message belong to the sender and are valid only
// during the call; those in a posted message belong to the receiver.
// The rest of the window layer: WindowTree.h (geometry, visibility, focus, capture, invalidation),
// Input.h (mouse and key input, injection), Paint.h and Drawing.h (painting), Image.h, Region.h,
// Controls.h and Dialog.h (standard controls, dialogs), Modal.h (modal loops and their test hook),
// DisplayHost.h (showing windows on a screen, exporting them), TrayIcon.h and ShellDialogs.h.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/ui/Messages.h"

namespace plat {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct WindowSpec {
    std::string className;
    std::wstring title;
    HWND parent = nullptr;  // a child window when set
    Rect rect;              // in the parent's client pixels, or the screen's for a top-level window
    bool visible = false;
    bool messageOnly = false;   // hidden, never shown, only receives messages
    uint32_t controlId = 0;     // a child's id, sent in WM_COMMAND notifications (cut to 16 bits)
    bool doubleClicks = false;  // a second click soon after the first comes as WM_LBUTTONDBLCLK
    uint32_t style = 0;         // WS_ and control style bits (BS_, SS_, PBS_); WS_VISIBLE shows it
};

// Creates the window on the calling thread; WM_CREATE is sent before it returns (-1 from it
// fails the creation: nullptr). A null procedure means DefWindowProc.
HWND CreateWindow(const WindowSpec& spec, WindowProc proc, void* userData = nullptr);
// Sends WM_DESTROY to the window and then to its children (which may still be reached from the
// parent's handler), WM_NCDESTROY children first, then invalidates the handle: senders waiting
// on it return 0, its posted messages and timers are dropped. Only the owning thread; false else.
// When a thread ends, its remaining windows are destroyed without messages.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
void* GetWindowUserData(HWND hwnd);
void SetWindowUserData(HWND hwnd, void* userData);
uint32_t GetWindowThreadId(HWND hwnd);
// For an object that owns a window and is going away: the window stops calling back into the
// object, and is destroyed when the caller owns it (another thread's window is left to its thread).
void ReleaseObjectWindow(HWND hwnd);
// A window by class name and/or title (either may be empty to match any); nullptr when none.
// Only top-level windows are searched (message-only windows included); class names compare
// without regard to ASCII case.
HWND FindWindow(const std::string& className, const std::wstring& title);
std::string GetClassName(HWND hwnd);
std::wstring GetWindowText(HWND hwnd);
// Sends WM_SETTEXT (lParam: const wchar_t*, valid during the call); DefWindowProc stores the
// text and repaints the window.
bool SetWindowText(HWND hwnd, const std::wstring& text);
// The style bits; WS_VISIBLE and WS_DISABLED reflect the window's state. SetWindowStyle changes
// the other bits only (use ShowWindow and EnableWindow for those two).
uint32_t GetWindowStyle(HWND hwnd);
void SetWindowStyle(HWND hwnd, uint32_t style);
// Extended style bits: WS_EX_TOPMOST keeps a top-level window above the others, on the screen and
// in WindowFromPoint, without raising it among its siblings later; other bits are only kept.
uint32_t GetWindowExStyle(HWND hwnd);
void SetWindowExStyle(HWND hwnd, uint32_t exStyle);
uint32_t GetDlgCtrlID(HWND hwnd);
// The direct child with the control id, or nullptr.
HWND GetDlgItem(HWND parent, uint32_t controlId);

// The default answers: WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE,
// SC_MINIMIZE and SC_RESTORE minimise and restore, SC_KEYMENU shows the system menu (Menus.h);
// Alt+F4 (WM_SYSKEYDOWN) sends SC_CLOSE and Alt+Space SC_KEYMENU to the top-level window;
// WM_SETICON stores the icon (Icons.h); WM_NCHITTEST answers HTCLIENT inside the window's region, else
// HTNOWHERE; WM_NCLBUTTONDOWN on HTCAPTION lets the display host drag the top-level window; WM_CTLCOLORSTATIC
// answers 0 (no brush); WM_SETTEXT stores the text; everything else 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// False when the window does not exist.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts to the calling thread's queue, no window (nullptr hwnd in the retrieved message).
bool PostThreadMessage(uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

struct Msg {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// Waits for a posted message of the calling thread, serving sends meanwhile; false on WM_QUIT.
// Order as in Win32: posted messages and input, then WM_QUIT, then WM_PAINT of a window with an
// invalid area, then WM_TIMER of a due timer.
bool GetMessage(Msg& msg);
// Takes a message when there is one (serving pending sends first); false when none. WM_QUIT is
// returned as a message. WM_PAINT stays pending until the window is painted.
bool PeekMessage(Msg& msg, bool remove = true);
// Calls the procedure of the message's window (only on its owning thread); after a WM_PAINT that
// did not validate the window (no BeginPaint), validates it. A WM_TIMER of a timer killed
// meanwhile is dropped.
LRESULT DispatchMessage(const Msg& msg);
// Runs GetMessage and DispatchMessage until WM_QUIT; returns the quit code.
int RunMessageLoop();
// Runs until the calling thread has no pending message, timer due or send; for tests.
void RunUntilIdle();

// Waits for the objects (see WaitForMultiple) while serving sends and dispatching posted
// messages of the calling thread (MsgWaitForMultipleObjects with dispatching).
// A WM_QUIT met meanwhile is left in the queue and stops the dispatching (sends are still served).
WaitResult WaitPumping(Waitable* const* objects, uint32_t count, uint32_t milliseconds);

// Timers on the layer's clock: WM_TIMER with the id is posted to the window as each period ends.
// As in Win32 a late timer delivers one WM_TIMER, not one per missed period; setting an existing
// (window, id) pair restarts it with the new period. Periods below kMinimumTimerPeriod are raised.
inline constexpr uint32_t kMinimumTimerPeriod = 10;
bool SetTimer(HWND hwnd, uintptr_t id, uint32_t periodMilliseconds);
bool KillTimer(HWND hwnd, uintptr_t id);

}  // namespace plat

// The tree, geometry, visibility, focus and painting of windows.
#include "platform/ui/WindowTree.h"
