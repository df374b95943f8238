/*
 * Runs each event on a detached thread and counts the threads still at work, so that an exiting
 * program can wait for them. The count rises before a thread starts and falls as the last step of
 * its work, or at once when no thread could be started. The wait first lets posts finish, then
 * aborts them and waits a second, shorter time.
 */
#include "telemetry/BiEvent.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/core/CurlGlobal.h"
#include "platform/base/Sync.h"
#include "telemetry/BiPost.h"
#include "telemetry/BiRecord.h"

namespace {

// Event threads not yet ended. Real time, not the layer's clock: an exit must not wait on a
// test's manual clock.
struct PendingEvents {
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;

    bool WaitForNone(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        return ended.wait_for(guard, timeout, [this] { return count == 0; });
    }
};

PendingEvents& Pending() {
    static PendingEvents* pending = new PendingEvents;  // outlives the detached threads
    return *pending;
}

void EventStarted() {
    std::lock_guard<std::mutex> guard(Pending().lock);
    ++Pending().count;
}

void EventEnded() {
    PendingEvents& pending = Pending();
    std::lock_guard<std::mutex> guard(pending.lock);
    --pending.count;
    pending.ended.notify_all();
}

}  // namespace

void SendBiEvent(std::wstring eventName, std::wstring parameter) {
    auto* texts = new BiEventTexts{std::move(eventName), std::move(parameter)};
    // Counted before the start: if the thread counted itself, WaitForBiEvents could see 0 while
    // one was about to run.
    EventStarted();
    std::shared_ptr<plat::Thread> thread = plat::Thread::Start([texts] { return BiSendThread(texts); });
    if (!thread) {
        delete texts;
        EventEnded();
    }
}

uint32_t BiSendThread(BiEventTexts* texts) {
    std::unique_ptr<BiEventTexts> owned(texts);
    {
        CurlGlobal curl;  // keeps libcurl initialised between the attempts
        std::wstring record = BuildBiRecord(owned->eventName, owned->parameter);
        for (int attempt = 0; attempt < kBiPostAttempts; ++attempt) {
            if (PostBiLog(kBiUploadType, record))
                break;
        }
    }
    // The texts and the libcurl reference are released before the count falls, so a waiter that
    // sees 0 knows that no event still holds them.
    owned.reset();
    EventEnded();
    return 0;
}

bool WaitForBiEvents(uint32_t milliseconds) {
    PendingEvents& pending = Pending();
    if (pending.WaitForNone(std::chrono::milliseconds(milliseconds)))
        return true;
    SetBiPostsAborted(true);
    return pending.WaitForNone(std::chrono::milliseconds(kBiAbortGraceMilliseconds));
}
