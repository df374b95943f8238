/*
 * These tests drive the platform's tick count, sleeps and timed waits with a manual clock, then
 * check the real one briefly. The manual clock is installed for the whole process, so a scope
 * object removes it when a test ends. Threads must have registered as waiters before the clock is
 * advanced.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Sync.h"

using namespace plat;

namespace {
// Installs a manual clock for one test and always restores the real one.
struct ManualClockScope {
    // The clock starts 256 ms before the 32-bit counter wraps.
    ManualClock clock{0xFFFFFF00u};
    ManualClockScope() { InstallClock(&clock); }
    ~ManualClockScope() { InstallClock(nullptr); }
};
}  // namespace

TEST(Clock, TickWrapsAndSleepsAndTimedWaitsFollowATestClock) {
    ManualClockScope scope;
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    // An advance of 261 uses up the 256 ms to the wrap and leaves 5.
    scope.clock.Advance(0x100 + 5);
    EXPECT_EQ(GetTickCount(), 5u);  // wrapped past 2^32
    // Unsigned subtraction gives the right elapsed time even across the wrap.
    EXPECT_EQ(uint32_t(GetTickCount() - 0xFFFFFF00u), 0x105u);

    std::atomic<bool> slept{false};
    std::thread sleeper([&] {
        Sleep(1000);
        slept = true;
    });
    Event never(true, false);
    std::atomic<uint32_t> waitResult{0};
    std::thread waiter([&] { waitResult = never.Wait(500); });
    // Both have fixed their ends against the test clock; real time passing changes nothing.
    ASSERT_TRUE(WaitForClockWaiters(2));
    EXPECT_FALSE(slept.load());
    // Still the initial value, so the wait has not returned yet.
    EXPECT_EQ(waitResult.load(), 0u);
    scope.clock.Advance(499);
    EXPECT_EQ(ClockWaiterCount(), 2u);  // an advance short of both ends frees neither
    EXPECT_EQ(waitResult.load(), 0u);
    scope.clock.Advance(1);
    waiter.join();
    EXPECT_EQ(waitResult.load(), kWaitTimeout);
    EXPECT_FALSE(slept.load());
    scope.clock.Advance(500);
    sleeper.join();
    EXPECT_TRUE(slept.load());
    EXPECT_EQ(ClockWaiterCount(), 0u);
}

TEST(Clock, WaitingForWaitersGivesUpAfterItsRealTimeLimit) {
    EXPECT_EQ(ClockWaiterCount(), 0u);
    // With no waiter, the call ends by its own real time limit. Below, a limit of 0 is enough
    // because the waiter is already counted.
    EXPECT_FALSE(WaitForClockWaiters(1, 10));
    {
        ClockWaiter one;
        EXPECT_TRUE(WaitForClockWaiters(1, 0));
    }
    EXPECT_EQ(ClockWaiterCount(), 0u);
}

TEST(Clock, RealClockMovesAndLocalTimeIsPlausible) {
    uint32_t before = GetTickCount();
    Sleep(20);
    EXPECT_GE(uint32_t(GetTickCount() - before), 20u);
    LocalTime now = GetLocalTime();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
    EXPECT_GT(UnixTime(), 1700000000);
}
