#pragma once
// Modal loops, on any thread: the calling thread (the window's owner) shows the window and
// dispatches its messages, serving sends, until EndModal. While it runs, the owner window (which
// may belong to another thread) is disabled, so its input is dropped; it is enabled again before
// the loop returns. Dialog keys: Escape sends WM_COMMAND IDCANCEL and Enter WM_COMMAND IDOK to
// the modal window, unless the pre-translation consumed the key.
#include <functional>

#include "platform/ui/Window.h"

namespace plat {

struct ModalOptions {
    // Sees every message of the thread before it is dispatched; true consumes it.
    std::function<bool(Msg&)> preTranslate;
    bool dialogKeys = true;
};

// Returns EndModal's result; -1 when the window was destroyed without EndModal or is not the
// calling thread's. A WM_QUIT ends the loop (result -1) and stays queued for the outer loop.
intptr_t RunModalLoop(HWND window, HWND owner, const ModalOptions& options = {});
// Ends the window's modal loop with the result (any thread); false when none runs.
bool EndModal(HWND window, intptr_t result);
bool IsModalRunning(HWND window);
// Ends the window's next modal run before it starts: that run returns the result at once, without
// showing the window (a dialog ended while it initialises).
void EndModalBeforeItRuns(HWND window, intptr_t result);
// An end is waiting for the window's next modal run.
bool IsModalEndWaiting(HWND window);

// For tests: called on the modal loop's thread as each modal loop starts, after the window has
// been shown, so that a test can answer the box with injected input. nullptr removes it.
void SetModalHook(std::function<void(HWND window)> hook);

}  // namespace plat
