#pragma once
// Time for the programs: a wrapping 32-bit millisecond tick, a sleep, and local time.
// A test may install its own clock; every tick, sleep, timer and timed wait of the layer then
// follows it. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace plat {

uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond, dayOfWeek;
};
LocalTime GetLocalTime();

// Seconds since 1970 (UTC), for stamps such as "InstallDate".
int64_t UnixTime();

// A replaceable clock. `Now` gives milliseconds; `SleepFor` returns once the clock has advanced
// by the given amount (a manual clock blocks until a test advances it).
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowMilliseconds() = 0;
    virtual void SleepFor(uint32_t milliseconds) = 0;
};

// nullptr restores the real clock. The clock must outlive its installation.
void InstallClock(Clock* clock);
Clock& CurrentClock();
bool IsRealClock();

// For waits built on condition variables (here and in the window layer): `onAdvance` runs
// whenever a test clock advances or a clock is installed, so a timed wait can re-check its end
// against the clock without polling. It runs on the advancing thread with a listener lock held:
// it must only notify (lock a mutex of its own, notify a condition variable), never wait.
// With a custom clock that does not call NotifyClockListeners, waits re-check in short slices.
uint64_t AddClockListener(std::function<void()> onAdvance);
void RemoveClockListener(uint64_t id);
void NotifyClockListeners();

// Waiters: a thread blocked in the layer on something another thread must bring about (a sleep or
// timed wait for the clock, a message loop waiting for its next timer, a sender waiting for its
// answer) is counted while it waits, from the moment its end is fixed. A test then acts (advances a
// test clock, destroys a window) once the waiter is known to be there, instead of after a guessed
// pause. The count is process-wide.
class ClockWaiter {
public:
    ClockWaiter();
    ~ClockWaiter();
    ClockWaiter(const ClockWaiter&) = delete;
    ClockWaiter& operator=(const ClockWaiter&) = delete;
};
size_t ClockWaiterCount();
// Blocks until at least `count` waiters are counted; false when that has not happened within
// `realMilliseconds` of real time, so that a broken test fails instead of hanging.
bool WaitForClockWaiters(size_t count, uint32_t realMilliseconds = 10000);

// A clock that moves only when told; sleeps and timed waits wake when it passes their end.
class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t startMilliseconds = 0);
    uint64_t NowMilliseconds() override;
    void SleepFor(uint32_t milliseconds) override;
    void Advance(uint64_t milliseconds);

private:
    struct State;
    State* state_;

public:
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

}  // namespace plat
