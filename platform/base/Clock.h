#pragma once
// Time as the Parts use it: a wrapping 32-bit millisecond tick, a sleep, and local time.
// A test may install its own clock; every tick, sleep, timer and timed wait of the layer then
// follows it. Thread-safe.
#include <cstdint>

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
