#pragma once
// Internal to platform/ui: the process-wide table of windows and the per-thread message queues.
// One lock guards both; window procedures and observers are always called with it released.
// Nothing outside platform/ui includes this header.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Window.h"

namespace plat {
class Region;
}

namespace plat::core {

// A cross-thread send, living on the sender's stack until `done`.
struct SendRecord {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    struct ThreadQueue* sender = nullptr;
};

struct Timer {
    HWND hwnd = nullptr;
    uintptr_t id = 0;
    uint32_t period = 0;
    uint64_t due = 0;
};

// The queue of one thread: posted messages, sends waiting to be served, timers, quit state.
struct ThreadQueue {
    uint32_t threadId = 0;
    std::condition_variable wake;
    // Counts wake-ups, so a waiter can tell that something arrived. Changed only with the lock
    // held; atomic so that a waiter can spin on it with the lock released.
    std::atomic<uint64_t> signals = 0;
    std::deque<Msg> posted;
    std::deque<SendRecord*> sends;
    std::vector<Timer> timers;
    std::vector<HWND> paintPending;  // windows with an invalid area, in order of invalidation
    bool quitPosted = false;
    int quitCode = 0;
    bool waitingExternal = false;  // asleep until a waitable object or the test clock changes

    // Input state, as Win32 keeps it per thread.
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND mouseOver = nullptr;
    WPARAM buttons = 0;  // MK_ flags of the buttons held  // the window the last mouse message went to
    std::vector<HWND> leaveTracking;
    HWND lastClickWindow = nullptr;
    uint64_t lastClickTime = 0;
    int lastClickX = 0, lastClickY = 0;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::string className;
    std::wstring title;
    HWND parent = nullptr;
    std::vector<HWND> children;  // z-order, topmost first
    Rect rect;                   // in the parent's client pixels, or the screen's
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool messageOnly = false;
    bool destroying = false;
    uint32_t controlId = 0;
    uint32_t style = 0;  // without WS_VISIBLE and WS_DISABLED, which `visible` and `enabled` hold
    uint32_t exStyle = 0;
    uint32_t threadId = 0;
    std::shared_ptr<WindowProc> proc;
    void* userData = nullptr;
    bool doubleClicks = false;
    std::shared_ptr<const Region> region;  // window pixels; null for the whole rectangle
    bool invalid = false;
    Rect invalidRect;          // client pixels, meaningful while `invalid`
    uint64_t validations = 0;  // counts ValidateRect calls that cleared the invalid area
};

class Core {
public:
    static Core& Get();

    std::mutex mutex;

    // All below need `mutex` held.
    WindowRecord* Find(HWND hwnd);
    WindowRecord& Add(std::unique_ptr<WindowRecord> record);
    void Remove(HWND hwnd);
    ThreadQueue* QueueOf(uint32_t threadId);
    // The queue of the thread that owns `hwnd`; null when the window or that queue is gone.
    ThreadQueue* QueueOfWindow(HWND hwnd);
    ThreadQueue& CurrentQueue();  // creates the calling thread's queue on first use
    const std::unordered_map<uintptr_t, std::unique_ptr<WindowRecord>>& Windows() const { return windows_; }
    HWND NewHandle();
    // Counts changes of waitable objects and of the clock, and wakes the queues waiting on them.
    uint64_t ExternalEpoch() const { return externalEpoch_; }
    void ListenForExternalChanges();
    // Top-level windows, topmost first.
    std::vector<HWND>& TopLevelOrder() { return topLevelOrder_; }

    // Frees every sender waiting on `hwnd` (result 0) and drops its posted messages and timers.
    void PurgeWindow(ThreadQueue& queue, HWND hwnd);
    static void Complete(SendRecord& record, LRESULT result);

    // Called by the thread-exit hook of a thread's queue.
    void ForgetThread(uint32_t threadId);

private:
    Core() = default;
    std::vector<HWND> ForgetThreadLocked(uint32_t threadId);
    std::unordered_map<uintptr_t, std::unique_ptr<WindowRecord>> windows_;
    std::unordered_map<uint32_t, std::shared_ptr<ThreadQueue>> queues_;
    void OnExternalChange();
    uint64_t externalEpoch_ = 0;
    std::vector<HWND> topLevelOrder_;
    uintptr_t nextHandle_ = 0x10010;
};

// Marks the area (client pixels) of the window to be painted, and the children it covers, as a
// parent without clipped children paints over them. Lock held.
void InvalidateLocked(WindowRecord* record, const Rect& area);

// Puts a top-level window first in the z-order, below the topmost ones unless it is one. Lock held.
void RaiseTopLevelLocked(HWND hwnd);

// Wakes the queue's thread to look at its queue again. Lock held.
inline void Wake(ThreadQueue& queue) {
    ++queue.signals;
    queue.wake.notify_all();
}

// Before a queue's thread sleeps, it watches `signals` for a short while with the lock released
// (taken again before returning). A synchronous send is a round trip between two threads, and
// waking a sleeping thread costs tens of microseconds (more on virtual machines), far more than
// the exchange itself when both threads stay awake. True when a signal other than `seen` came.
bool SpinForSignal(std::unique_lock<std::mutex>& lock, const ThreadQueue& queue, uint64_t seen);

// The default handling of WM_SETTEXT: stores the text and repaints.
bool StoreWindowText(HWND hwnd, const std::wstring& text);

// Clears focus, capture and tracking that name `hwnd`. Lock held.
void ForgetInputState(ThreadQueue& queue, HWND hwnd);

// Calls the window's procedure on the calling thread (which must own it) without the lock;
// 0 when the window no longer exists.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Serves one incoming send of the calling thread; `lock` is held on entry and on return.
// False when none was waiting.
bool ServeOneSend(std::unique_lock<std::mutex>& lock, ThreadQueue& queue);

}  // namespace plat::core
