/*
 * Keeps the process-wide table of windows and a message queue for each thread that asked for one,
 * and takes a thread's share apart when it ends. The first CurrentQueue call on a thread makes its
 * queue and arms a thread-local holder; at thread exit the holder has ForgetThread drop the queue
 * and the thread's windows and free the senders waiting on it. The lookups and edits expect the
 * caller to hold Core's mutex, while ForgetThread and OnExternalChange lock it themselves and must
 * be called without it.
 */
#include "platform/ui/WindowCore.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowObserver.h"

namespace plat::core {
namespace {

// Ends the thread's windows when the thread ends, so that no sender waits on a dead owner.
struct QueueHolder {
    // Stays 0 on a thread that never made a queue, and the destructor then does nothing.
    uint32_t threadId = 0;
    ~QueueHolder() {
        if (threadId != 0) {
            Core::Get().ForgetThread(threadId);
        }
    }
};
thread_local QueueHolder t_holder;

}  // namespace

Core& Core::Get() {
    // Never destroyed: threads may still end (and forget their queues) during process exit.
    static Core* core = new Core();
    return *core;
}

WindowRecord* Core::Find(HWND hwnd) {
    auto it = windows_.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowRecord& Core::Add(std::unique_ptr<WindowRecord> record) {
    auto key = reinterpret_cast<uintptr_t>(record->handle);
    auto& slot = windows_[key];
    slot = std::move(record);
    return *slot;
}

void Core::Remove(HWND hwnd) {
    windows_.erase(reinterpret_cast<uintptr_t>(hwnd));
}

ThreadQueue* Core::QueueOf(uint32_t threadId) {
    auto it = queues_.find(threadId);
    return it == queues_.end() ? nullptr : it->second.get();
}

ThreadQueue* Core::QueueOfWindow(HWND hwnd) {
    WindowRecord* window = Find(hwnd);
    return window == nullptr ? nullptr : QueueOf(window->threadId);
}

ThreadQueue& Core::CurrentQueue() {
    uint32_t id = CurrentThreadId();
    // The lookup inserts an empty slot for an unknown thread, which the next lines fill before
    // anyone else can see it, as the lock is held.
    auto& slot = queues_[id];
    if (!slot) {
        slot = std::make_shared<ThreadQueue>();
        slot->threadId = id;
        t_holder.threadId = id;
    }
    return *slot;
}

HWND Core::NewHandle() {
    // Handles are never reused, so a stale handle stays invalid for the life of the process.
    HWND handle = reinterpret_cast<HWND>(nextHandle_);
    nextHandle_ += 4;
    return handle;
}

void Core::ListenForExternalChanges() {
    static std::once_flag once;
    // A second pair of listeners would run OnExternalChange twice for each change, hence the once
    // flag.
    std::call_once(once, [this] {
        AddWaitObserver([this] { OnExternalChange(); });
        AddClockListener([this] { OnExternalChange(); });
    });
}

void Core::OnExternalChange() {
    std::lock_guard<std::mutex> guard(mutex);
    ++externalEpoch_;
    for (auto& [id, queue] : queues_) {
        if (queue->waitingExternal) {
            Wake(*queue);
        }
    }
}

void Core::Complete(SendRecord& record, LRESULT result) {
    record.result = result;
    record.done = true;
    // The record lies on the sender's stack and may vanish once the lock is released after this,
    // so callers must drop their pointer to it before unlocking.
    Wake(*record.sender);
}

void Core::PurgeWindow(ThreadQueue& queue, HWND hwnd) {
    for (auto it = queue.sends.begin(); it != queue.sends.end();) {
        if ((*it)->hwnd == hwnd) {
            Complete(**it, 0);
            it = queue.sends.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(queue.posted, [hwnd](const Msg& m) { return m.hwnd == hwnd; });
    std::erase_if(queue.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    std::erase(queue.paintPending, hwnd);
}

void Core::ForgetThread(uint32_t threadId) {
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> guard(mutex);
        owned = ForgetThreadLocked(threadId);
    }
    // The handles were copied out so that these calls run with the lock released; the windows are
    // already gone from the table by now.
    for (HWND hwnd : owned) {
        paint::ForgetWindow(hwnd);
        observer::Notify(hwnd, observer::Change::Destroyed);
    }
}

std::vector<HWND> Core::ForgetThreadLocked(uint32_t threadId) {
    std::vector<HWND> owned;
    auto it = queues_.find(threadId);
    if (it == queues_.end()) {
        return owned;
    }
    ThreadQueue& queue = *it->second;
    // The thread is gone: its windows go without messages, and every waiting sender is freed.
    for (auto& [key, record] : windows_) {
        if (record->threadId == threadId) {
            owned.push_back(record->handle);
        }
    }
    for (HWND hwnd : owned) {
        // Owned windows can be parent and child of one another, and one of the two is removed
        // first, so the lookups of relatives below may find nothing.
        WindowRecord* record = Find(hwnd);
        if (record->parent != nullptr) {
            if (WindowRecord* parent = Find(record->parent)) {
                std::erase(parent->children, hwnd);
            }
        }
        for (HWND child : record->children) {
            if (WindowRecord* c = Find(child)) {
                c->parent = nullptr;
            }
        }
        Remove(hwnd);
    }
    for (SendRecord* record : queue.sends) {
        Complete(*record, 0);
    }
    std::erase_if(topLevelOrder_,
                  [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
    // Comes last because `queue` refers to the object this erases.
    queues_.erase(it);
    return owned;
}

void RaiseTopLevelLocked(HWND hwnd) {
    Core& core = Core::Get();
    std::vector<HWND>& order = core.TopLevelOrder();
    std::erase(order, hwnd);
    WindowRecord* record = core.Find(hwnd);
    auto at = order.begin();
    // With topmost windows T1 and T2 in the order T1, T2, A, B, raising B skips both and gives T1,
    // T2, B, A. Raising T2 skips nothing and puts it first.
    if (record == nullptr || (record->exStyle & WS_EX_TOPMOST) == 0) {
        while (at != order.end()) {
            WindowRecord* other = core.Find(*at);
            if (other == nullptr || (other->exStyle & WS_EX_TOPMOST) == 0)
                break;
            ++at;
        }
    }
    order.insert(at, hwnd);
}

}  // namespace plat::core
