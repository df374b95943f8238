// The real clock is the monotonic clock; a test clock replaces it process-wide. Waits elsewhere in
// the layer register a listener so that a test clock's advance wakes them without polling.
#include "platform/base/Clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/internal/CallbackList.h"

namespace plat {

namespace {
class RealClock : public Clock {
public:
    uint64_t NowMilliseconds() override {
        using namespace std::chrono;
        // The steady clock's start point has no calendar meaning, so only the difference between
        // two readings is useful.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepFor(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

RealClock g_realClock;
// Holds a borrowed pointer and is never null, so CurrentClock can dereference it without a check.
std::atomic<Clock*> g_clock{&g_realClock};

// Never destroyed: a detached thread may still wait or notify after main has returned.
detail::CallbackList& Listeners() {
    static detail::CallbackList* const listeners = new detail::CallbackList;
    return *listeners;
}

// Never destroyed, for the same reason.
struct WaiterCount {
    std::mutex mutex;
    std::condition_variable changed;
    size_t count = 0;
};
WaiterCount& Waiters() {
    static WaiterCount* const waiters = new WaiterCount;
    return *waiters;
}
}  // namespace

uint32_t GetTickCount() {
    // Keeps the low 32 bits, so the tick returns to 0 after 4294967295, about 49.7 days. Unsigned
    // subtraction of two ticks still gives the right distance across one wrap.
    return static_cast<uint32_t>(CurrentClock().NowMilliseconds());
}

void Sleep(uint32_t milliseconds) {
    CurrentClock().SleepFor(milliseconds);
}

LocalTime GetLocalTime() {
    // Reads the system's wall clock directly, so an installed test clock does not change the
    // result. The tm fields count years from 1900 and months from 0, hence the two additions; the
    // weekday stays 0 for Sunday.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return LocalTime{local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     static_cast<int>(now.tv_nsec / 1000000),
                     local.tm_wday};
}

int64_t UnixTime() {
    return static_cast<int64_t>(::time(nullptr));
}

void InstallClock(Clock* clock) {
    // The new clock is stored before the listeners run, so a wait they wake reads its time from
    // the new one.
    g_clock.store(clock ? clock : &g_realClock);
    NotifyClockListeners();
}

Clock& CurrentClock() {
    return *g_clock.load();
}

bool IsRealClock() {
    return g_clock.load() == &g_realClock;
}

uint64_t AddClockListener(std::function<void()> onAdvance) {
    return Listeners().Add(std::move(onAdvance));
}

void RemoveClockListener(uint64_t id) {
    Listeners().Remove(id);
}

void NotifyClockListeners() {
    Listeners().NotifyAll();
}

ClockWaiter::ClockWaiter() {
    {
        std::lock_guard<std::mutex> lock(Waiters().mutex);
        ++Waiters().count;
    }
    Waiters().changed.notify_all();
}

ClockWaiter::~ClockWaiter() {
    std::lock_guard<std::mutex> lock(Waiters().mutex);
    // No notification is needed here: WaitForClockWaiters waits for the count to rise, and a
    // falling count cannot satisfy it.
    --Waiters().count;
}

size_t ClockWaiterCount() {
    std::lock_guard<std::mutex> lock(Waiters().mutex);
    return Waiters().count;
}

bool WaitForClockWaiters(size_t count, uint32_t realMilliseconds) {
    std::unique_lock<std::mutex> lock(Waiters().mutex);
    // The limit runs on real time, whatever clock is installed. A count already reached returns at
    // once.
    return Waiters().changed.wait_for(lock, std::chrono::milliseconds(realMilliseconds),
                                      [count] { return Waiters().count >= count; });
}

struct ManualClock::State {
    std::mutex mutex;
    std::condition_variable advanced;
    uint64_t now = 0;
};

ManualClock::ManualClock(uint64_t startMilliseconds) : state_(new State) {
    state_->now = startMilliseconds;
}

ManualClock::~ManualClock() {
    delete state_;
}

uint64_t ManualClock::NowMilliseconds() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->now;
}

void ManualClock::SleepFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The end is fixed once, under the lock. From 1000, a sleep of 50 ends at 1050: advancing by
    // 30 wakes the thread, which waits again at 1030, and 20 more lets it return.
    uint64_t end = state_->now + milliseconds;
    // Counted while the state lock is held. A test that sees the waiter and calls Advance blocks
    // on that lock until the wait releases it, so the wake-up cannot be missed.
    ClockWaiter waiting;
    state_->advanced.wait(lock, [&] { return state_->now >= end; });
}

void ManualClock::Advance(uint64_t milliseconds) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->now += milliseconds;
    }
    // The state lock is already released, so a woken thread or a listener can read this clock
    // without blocking on it.
    state_->advanced.notify_all();
    NotifyClockListeners();
}

}  // namespace plat
