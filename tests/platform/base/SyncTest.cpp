/*
 * Checks events, semaphores, threads and the recursive lock, both alone and across threads. A wait
 * that succeeds returns kWaitObject0 plus the index of the object that ended it. It also uses up
 * the signal of an auto-reset event or one count of a semaphore, so the order of the calls in each
 * test matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/LastError.h"
#include "platform/base/Sync.h"

using namespace plat;

TEST(Sync, EventsFollowTheirResetRule) {
    // The first argument selects manual reset and the second the initial state, so autoReset
    // starts out set.
    Event manual(true, false), autoReset(false, true);
    EXPECT_EQ(manual.Wait(0), kWaitTimeout);
    manual.Set();
    EXPECT_EQ(manual.Wait(0), kWaitObject0);
    EXPECT_EQ(manual.Wait(0), kWaitObject0);  // stays set
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());

    EXPECT_EQ(autoReset.Wait(0), kWaitObject0);
    EXPECT_EQ(autoReset.Wait(0), kWaitTimeout);  // the wait took the signal

    // One Set of an auto-reset event releases exactly one of several waiters.
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (autoReset.Wait(300) == kWaitObject0)
                ++released;
        });
    // It does not matter whether the waiters are waiting yet: the signal stays until one of them
    // takes it. The other two time out after 300 ms.
    autoReset.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 1);
}

TEST(Sync, SemaphoreCountsAndRefusesPastItsMaximum) {
    Semaphore semaphore(1, 2);
    EXPECT_EQ(semaphore.Wait(0), kWaitObject0);
    EXPECT_EQ(semaphore.Wait(0), kWaitTimeout);
    // The count goes from 0 to its maximum of 2. One more would make 3, so the next release is
    // refused and leaves the count alone: two waits then succeed and the third times out.
    EXPECT_TRUE(semaphore.Release(2));
    EXPECT_FALSE(semaphore.Release(1));
    EXPECT_EQ(GetLastError(), kErrorTooManyPosts);
    EXPECT_EQ(semaphore.Wait(0), kWaitObject0);
    EXPECT_EQ(semaphore.Wait(0), kWaitObject0);
    EXPECT_EQ(semaphore.Wait(10), kWaitTimeout);
}

TEST(Sync, WaitForMultipleAnyAndAll) {
    Event a(true, false), b(false, false), last(true, false);
    Waitable* objects[] = {&a, &b, &last};

    struct Case {
        const char* name;
        bool setA, setB, setC;
        bool waitAll;
        WaitResult expected;
        bool bStillSet;
    };
    // The last column tells whether b, the only auto-reset event, kept its signal. When b and last
    // are both set, b wins with index 1 and is used up. When a wait for all lacks one object, it
    // must take nothing, so b stays set.
    const Case cases[] = {
        {"none set", false, false, false, false, kWaitTimeout, false},
        {"lowest index wins", false, true, true, false, static_cast<WaitResult>(kWaitObject0 + 1), false},
        {"all needed, one missing", true, false, true, true, kWaitTimeout, false},
        {"all needed, one missing keeps the others", true, true, false, true, kWaitTimeout, true},
        {"all set", true, true, true, true, kWaitObject0, false},
    };
    for (const Case& c : cases) {
        // The manual events keep their state after a wait, so each case has to start by clearing
        // everything.
        a.Reset();
        b.Reset();
        last.Reset();
        if (c.setA)
            a.Set();
        if (c.setB)
            b.Set();
        if (c.setC)
            last.Set();
        EXPECT_EQ(WaitForMultiple(objects, 3, c.waitAll, 0), c.expected) << c.name;
        EXPECT_EQ(b.IsSet(), c.bStillSet) << c.name;
    }
    EXPECT_EQ(WaitForMultiple(objects, 0, false, 0), kWaitFailed);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST(Sync, WaitsWakeWhenAnotherThreadSignals) {
    Event event(false, false);
    Semaphore semaphore(0, 1);
    Waitable* objects[] = {&event, &semaphore};
    std::thread signaller([&] {
        Sleep(20);
        semaphore.Release();
    });
    // The semaphore is the second object, hence index 1.
    EXPECT_EQ(WaitForMultiple(objects, 2, false, 10000), kWaitObject0 + 1);
    signaller.join();

    // A waiter with a condition of its own is woken by WakeWaiters; observers hear of every signal.
    std::atomic<bool> flag{false};
    std::atomic<int> observed{0};
    uint64_t observer = AddWaitObserver([&] { ++observed; });
    std::thread setter([&] {
        Sleep(20);
        flag = true;
        WakeWaiters();
    });
    // The condition counts as one more entry after the objects, so with two objects it reports
    // index 2. The setter stores the flag before it calls WakeWaiters; the other way round, the
    // waiter could check too early and sleep on.
    EXPECT_EQ(WaitForMultipleOr(objects, 2, false, 10000, [&] { return flag.load(); }), kWaitObject0 + 2);
    setter.join();
    event.Set();
    RemoveWaitObserver(observer);
    event.Set();
    // WakeWaiters and the first Set make 2; the Set after the removal must not count.
    EXPECT_EQ(observed.load(), 2);
}

TEST(Sync, ThreadStartGateExitCodeAndIds) {
    std::shared_ptr<Thread> handle;
    std::atomic<uint32_t> seenId{0};
    // The body reads the handle variable: CreateSuspended, assign, Resume.
    handle = Thread::CreateSuspended([&] {
        seenId = handle ? handle->Id() : 0;
        EXPECT_EQ(CurrentThreadId(), handle->Id());
        return 42u;
    });
    // Gives a thread that wrongly ran before Resume the time to show it. Until the thread has
    // ended, ExitCode reports 259.
    Sleep(20);
    EXPECT_TRUE(handle->IsRunning());
    EXPECT_EQ(handle->ExitCode(), 259u);
    handle->Resume();
    ASSERT_EQ(handle->Wait(10000), kWaitObject0);
    EXPECT_EQ(handle->ExitCode(), 42u);
    EXPECT_EQ(seenId.load(), handle->Id());
    EXPECT_NE(handle->Id(), CurrentThreadId());

    // A closed handle leaves the thread running to its end.
    Event done(true, false);
    // The returned handle is dropped at once, so the event is the only way left to see the thread
    // finish.
    Thread::Start([&] {
        Sleep(20);
        done.Set();
        return 0u;
    }).reset();
    EXPECT_EQ(done.Wait(10000), kWaitObject0);
}

TEST(Sync, CriticalSectionIsRecursiveAndExclusive) {
    CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
    // The section was entered twice and left once, so this thread still holds it. The flag starts
    // as true so that only a refused TryEnter can clear it.
    std::atomic<bool> otherGotIt{true};
    std::thread([&] { otherGotIt = section.TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt.load());
    section.Leave();
    // A plain int on purpose: 4 threads times 1000 increments reach 4000 reliably only if Lock
    // keeps them apart.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 1000; ++j) {
                Lock lock(section);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);
}
