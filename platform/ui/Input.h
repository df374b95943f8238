#pragma once
// Mouse and key input as the display host delivers it, and as tests inject it. Input is posted
// to the thread of the top-level window; when that thread takes it from its queue it becomes the
// Win32 message of the window it is meant for: the capture window, or the deepest visible,
// enabled child whose region holds the point, asked with WM_NCHITTEST (HTCAPTION turns a left
// press into WM_NCLBUTTONDOWN, which drags the top-level window). Before a mouse message reaches
// a new window, a window that asked for it (TrackMouseLeave) gets WM_MOUSELEAVE. Input for a
// disabled top-level window (the owner of a modal box) is dropped. Keys go to the focus window of
// the thread when it lies in that top-level window, else to the top-level window; with Alt held a
// key press is WM_SYSKEYDOWN. Any thread may post input.
#include "platform/ui/Window.h"

namespace plat {

enum class MouseAction { Move, LeftDown, LeftUp, RightDown, RightUp };

// `client` is in the client pixels of `hwnd` (any window of the tree); false when it is gone.
bool PostMouseInput(HWND hwnd, MouseAction action, Point client);
// A press and a release at one point.
bool PostClick(HWND hwnd, Point client);
bool PostKeyInput(HWND hwnd, WPARAM virtualKey, bool down, bool alt = false);
// A key press and release.
bool PostKeyPress(HWND hwnd, WPARAM virtualKey, bool alt = false);
// Mouse input at a screen point, for the top-level window that WindowFromPoint finds there.
bool PostMouseInputAtScreen(Point screen, MouseAction action);

// Where the pointer is: as the display host reads it from the display server (also when it is
// over no window of ours, as for a tray icon's click), else the screen point of the last mouse
// input taken from a queue.
Point GetCursorPos();
// Cancels a TrackMouseLeave; false when none was armed.
bool CancelMouseLeave(HWND hwnd);

// How long, on the layer's clock, a second press may follow the first to be a double click.
inline constexpr uint32_t kDoubleClickMilliseconds = 500;

namespace input {
// Internal to the message queue: raw input taken from a queue, and its routing on the owning
// thread (false when it reaches no window).
bool IsRawInput(const Msg& msg);
bool Route(Msg& msg);
// For the display host: the user dragged the top-level window to a screen point; the owning
// thread moves it (WM_MOVE) when it takes this from its queue.
bool PostHostMove(HWND topLevel, Point screen);
}  // namespace input

}  // namespace plat
