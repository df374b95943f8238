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
#include <cstdint>
#include <functional>
#include <string>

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
    bool messageOnly = false;  // hidden, never shown, only receives messages
    uint32_t controlId = 0;    // a child's id, sent in WM_COMMAND notifications (cut to 16 bits)
};

// Creates the window on the calling thread; WM_CREATE is sent before it returns.
HWND CreateWindow(const WindowSpec& spec, WindowProc proc, void* userData = nullptr);
// Sends WM_DESTROY (children first), then invalidates the handle. Only the owning thread.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
void* GetWindowUserData(HWND hwnd);
void SetWindowUserData(HWND hwnd, void* userData);
uint32_t GetWindowThreadId(HWND hwnd);
// A window by class name and/or title (either may be empty to match any); nullptr when none.
HWND FindWindow(const std::string& className, const std::wstring& title);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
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
bool GetMessage(Msg& msg);
// Takes a message when there is one (serving pending sends first); false when none.
bool PeekMessage(Msg& msg, bool remove = true);
LRESULT DispatchMessage(const Msg& msg);
// Runs GetMessage and DispatchMessage until WM_QUIT; returns the quit code.
int RunMessageLoop();
// Runs until the calling thread has no pending message, timer due or send; for tests.
void RunUntilIdle();

// Waits for the objects (see WaitForMultiple) while serving sends and dispatching posted
// messages of the calling thread (MsgWaitForMultipleObjects with dispatching).
WaitResult WaitPumping(Waitable* const* objects, uint32_t count, uint32_t milliseconds);

// Timers on the layer's clock: WM_TIMER with the id is posted to the window as each period ends.
bool SetTimer(HWND hwnd, uintptr_t id, uint32_t periodMilliseconds);
bool KillTimer(HWND hwnd, uintptr_t id);

}  // namespace plat
