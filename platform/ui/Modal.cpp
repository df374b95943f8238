/*
 * Runs a nested message loop for one window while its owner is disabled, until EndModal, the
 * window's destruction or WM_QUIT ends it. The loop and EndModal meet in g_running, which has an
 * entry per running loop; g_mutex guards it along with the early ends and the hook.
 */
#include "platform/ui/Modal.h"

#include <map>
#include <mutex>

namespace plat {
namespace {

struct ModalState {
    bool ended = false;
    intptr_t result = -1;
};

std::mutex g_mutex;
std::map<HWND, ModalState> g_running;
std::map<HWND, intptr_t> g_endsBeforeRun;
std::function<void(HWND)> g_hook;

bool IsWithin(HWND hwnd, HWND window) {
    for (HWND h = hwnd; h != nullptr; h = GetParent(h)) {
        if (h == window) {
            return true;
        }
    }
    return false;
}

// Leaves `result` untouched when the window has no entry.
bool Ended(HWND window, intptr_t& result) {
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = g_running.find(window);
    if (it == g_running.end()) {
        return true;
    }
    result = it->second.result;
    return it->second.ended;
}

}  // namespace

intptr_t RunModalLoop(HWND window, HWND owner, const ModalOptions& options) {
    if (GetWindowThreadId(window) != CurrentThreadId()) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_running.count(window) != 0) {
            return -1;
        }
        // An end recorded in advance is used up here, and the window is neither shown nor its
        // owner disabled.
        auto waiting = g_endsBeforeRun.find(window);
        if (waiting != g_endsBeforeRun.end()) {
            const intptr_t result = waiting->second;
            g_endsBeforeRun.erase(waiting);
            return result;
        }
        g_running[window] = ModalState{};
    }
    // Only an owner that was enabled is disabled and later enabled again, so one already disabled
    // by an outer modal loop stays that way.
    bool disabledOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disabledOwner) {
        EnableWindow(owner, false);
    }
    ShowWindow(window, SW_SHOW);
    std::function<void(HWND)> hook;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        // Copied so that it runs without g_mutex; the hook may then call EndModal, which takes it.
        hook = g_hook;
    }
    if (hook) {
        hook(window);
    }

    intptr_t result = -1;
    Msg msg;
    while (IsWindow(window) && !Ended(window, result)) {
        if (!GetMessage(msg)) {
            // The quit also concerns the loops outside this one, so it is put back for them.
            PostQuitMessage(static_cast<int>(msg.wParam));
            result = -1;
            break;
        }
        if (options.preTranslate && options.preTranslate(msg)) {
            continue;
        }
        if (options.dialogKeys && msg.message == WM_KEYDOWN &&
            (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN) && IsWithin(msg.hwnd, window)) {
            SendMessage(window, WM_COMMAND, MAKEWPARAM(msg.wParam == VK_ESCAPE ? IDCANCEL : IDOK, 0), 0);
            continue;
        }
        DispatchMessage(msg);
    }
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        auto it = g_running.find(window);
        if (it != g_running.end()) {
            // Picks up a result the loop condition never read: a handler that calls EndModal with
            // IDOK and then destroys the window still yields 1, not -1.
            if (it->second.ended) {
                result = it->second.result;
            }
            g_running.erase(it);
        }
    }
    if (disabledOwner) {
        EnableWindow(owner, true);
    }
    return result;
}

bool EndModal(HWND window, intptr_t result) {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        auto it = g_running.find(window);
        if (it == g_running.end()) {
            return false;
        }
        // A second call before the loop notices replaces the first result.
        it->second.ended = true;
        it->second.result = result;
    }
    // Wakes the loop to notice.
    PostMessage(window, WM_NULL, 0, 0);
    return true;
}

bool IsModalRunning(HWND window) {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_running.count(window) != 0;
}

void EndModalBeforeItRuns(HWND window, intptr_t result) {
    std::lock_guard<std::mutex> guard(g_mutex);
    // Kept until RunModalLoop is next called for this handle.
    g_endsBeforeRun[window] = result;
}

bool IsModalEndWaiting(HWND window) {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_endsBeforeRun.count(window) != 0;
}

void SetModalHook(std::function<void(HWND)> hook) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_hook = std::move(hook);
}

}  // namespace plat
