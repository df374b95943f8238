// Windows and messages across threads: sends that wait and serve, sends that cross, a window
// destroyed under a waiting sender, posts, quit, timers on a test clock and pumping waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;

// The window belongs to the thread that calls this, so that thread has to pump or wait for
// messages before sends from other threads are answered.
HWND MakeWindow(WindowProc proc, const std::string& className = "TestWindow") {
    WindowSpec spec;
    spec.className = className;
    spec.messageOnly = true;
    return CreateWindow(spec, std::move(proc));
}

// A thread that owns one window and runs its message loop until WM_QUIT.
class WindowThread {
public:
    // Returns only once the thread has created its window, so hwnd() and threadId() can be read
    // without a lock afterwards. The thread refers to the locals proc and ready no later than
    // ready.Set(); from then on it uses members alone.
    explicit WindowThread(WindowProc proc) {
        Event ready(true, false);
        thread_ = std::thread([&] {
            hwnd_ = MakeWindow(proc);
            threadId_ = CurrentThreadId();
            ready.Set();
            RunMessageLoop();
            DestroyWindow(hwnd_);
        });
        ready.Wait();
    }
    // A procedure that answers WM_CLOSE with PostQuitMessage can end the loop through either
    // message. The join also means that the procedure no longer runs after this, so whatever it
    // captures by reference must be declared before the WindowThread.
    ~WindowThread() {
        PostThreadMessage(threadId_, WM_QUIT, 0, 0);
        PostMessage(hwnd_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    uint32_t threadId() const { return threadId_; }

private:
    // Declared first but started in the constructor's body, when hwnd_ and threadId_ already have
    // their initial values; starting it in the initialiser list would let those values overwrite
    // what the thread stored.
    std::thread thread_;
    HWND hwnd_ = nullptr;
    uint32_t threadId_ = 0;
};

TEST(SendMessage, RunsTheProcedureOnTheOwningThreadAndReturnsItsResult) {
    std::atomic<uint32_t> handledOn{0};
    WindowThread owner([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == kPing) {
            handledOn = CurrentThreadId();
            return static_cast<LRESULT>(w + l);
        }
        if (m == WM_CLOSE) {
            PostQuitMessage(0);
        }
        return DefWindowProc(h, m, w, l);
    });
    EXPECT_EQ(SendMessage(owner.hwnd(), kPing, 40, 2), 42);
    EXPECT_EQ(handledOn.load(), owner.threadId());

    // From the owning thread itself the send is a direct call.
    HWND local = MakeWindow([](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT { return m == kPing ? w * 2 : 0; });
    EXPECT_EQ(SendMessage(local, kPing, 21, 0), 42);
    DestroyWindow(local);
}

TEST(SendMessage, TwoThreadsSendingToEachOtherServeEachOther) {
    // Each side answers a ping by sending a pong to the other side's window while its own send is
    // still waiting: without serving sends in the wait this deadlocks.
    HWND mine = nullptr;
    std::atomic<int> pongsHere{0};
    WindowThread other([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == kPing) {
            // Runs on the other thread while the main thread is still inside its ping. For i = 3
            // the pong returns 30 and the ping 31.
            return SendMessage(mine, kPong, w, 0) + 1;
        }
        if (m == WM_CLOSE) {
            PostQuitMessage(0);
        }
        return DefWindowProc(h, m, w, l);
    });
    // Set before the first ping is sent, and the other thread reads it only while handling a ping.
    mine = MakeWindow([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == kPong) {
            ++pongsHere;
            return static_cast<LRESULT>(w * 10);
        }
        return 0;
    });
    for (WPARAM i = 1; i <= 50; ++i) {
        ASSERT_EQ(SendMessage(other.hwnd(), kPing, i, 0), static_cast<LRESULT>(i * 10 + 1));
    }
    EXPECT_EQ(pongsHere.load(), 50);
    DestroyWindow(mine);
}

TEST(SendMessage, ADestroyedWindowFreesItsWaitingSenderAndAnswersLaterSendsAtOnce) {
    Event senderQueued(true, false);
    Event destroyNow(true, false);
    HWND target = MakeWindow([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == kPing ? 7 : 0; });
    // The start value tells the outcomes apart: -1 means that the send never returned, 7 that the
    // procedure ran, and 0 that destroying the window released the sender.
    std::atomic<LRESULT> answer{-1};
    std::thread sender([&] {
        senderQueued.Set();
        answer = SendMessage(target, kPing, 0, 0);
    });
    // The owner is busy (not pumping) while the sender waits, then destroys the window.
    senderQueued.Wait();
    // The event is set before the send, so it shows only that the sender is about to call. This
    // wait holds the destruction back until the sender is really blocked.
    ASSERT_TRUE(WaitForClockWaiters(1));
    EXPECT_TRUE(DestroyWindow(target));
    sender.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(IsWindow(target));
    // With the window gone a send returns 0 without waiting, and the post below reports failure.
    EXPECT_EQ(SendMessage(target, kPing, 0, 0), 0);
    EXPECT_FALSE(PostMessage(target, kPing, 0, 0));
}

TEST(SendMessage, AWindowWhoseThreadEndsFreesItsSenders) {
    HWND orphan = nullptr;
    Event created(true, false), release(true, false);
    std::thread owner([&] {
        // The procedure answers 5 to everything, so the 0 expected below can't have come from it.
        orphan = MakeWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
        created.Set();
        release.Wait();  // never pumps
    });
    created.Wait();
    std::atomic<LRESULT> answer{-1};
    std::thread sender([&] { answer = SendMessage(orphan, kPing, 0, 0); });
    ASSERT_TRUE(WaitForClockWaiters(1));  // the send is queued on the owner that never pumps
    release.Set();
    // The thread ends without calling DestroyWindow; its end alone has to remove the window and
    // release the sender.
    owner.join();
    sender.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(IsWindow(orphan));
}

TEST(PostMessage, ArrivesInOrderAndQuitEndsTheLoopWithItsCode) {
    std::vector<WPARAM> seen;
    HWND hwnd = MakeWindow([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == kPing) {
            seen.push_back(w);
            if (w == 3) {
                PostQuitMessage(9);
            }
        }
        return 0;
    });
    std::thread poster([&] {
        for (WPARAM i = 1; i <= 3; ++i) {
            PostMessage(hwnd, kPing, i, 0);
        }
    });
    // All three posts are queued before the loop starts, so the loop can't run dry early and the
    // order seen is the order of posting.
    poster.join();
    EXPECT_EQ(RunMessageLoop(), 9);
    EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3}));

    // A thread message has no window; GetMessage hands it over undispatched.
    ASSERT_TRUE(PostThreadMessage(CurrentThreadId(), kPong, 5, 6));
    Msg msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, kPong);
    EXPECT_EQ(msg.wParam, 5u);
    // Nothing is left over: the loop took the quit message with it when it ended.
    EXPECT_FALSE(PeekMessage(msg));
    DestroyWindow(hwnd);
}

TEST(DestroyWindow, TellsTheParentFirstAndFinishesWithTheChildren) {
    std::vector<std::string> log;
    auto logger = [&](const std::string& name) {
        // The name is captured by value because logger's parameter is gone by the time the window
        // gets its messages; the log is shared by reference.
        return [&log, name](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
            if (m == WM_DESTROY) {
                log.push_back(name + " destroy");
            } else if (m == WM_NCDESTROY) {
                log.push_back(name + " ncdestroy");
            }
            return 0;
        };
    };
    WindowSpec spec;
    spec.className = "Parent";
    HWND parent = CreateWindow(spec, logger("parent"));
    spec.parent = parent;
    spec.className = "Child";
    HWND child = CreateWindow(spec, logger("child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_TRUE(DestroyWindow(parent));
    // The parent hears WM_DESTROY while its child still exists, and gets WM_NCDESTROY last, when
    // the child is finished.
    EXPECT_EQ(log, (std::vector<std::string>{"parent destroy", "child destroy", "child ncdestroy",
                                             "parent ncdestroy"}));
    EXPECT_FALSE(IsWindow(child));
}

TEST(Window, FindsByClassAndTitleAndKeepsUserData) {
    int data = 0;
    WindowSpec spec;
    spec.className = "DOWNLOAD_CMD_WINDOW_CLASS";
    spec.title = L"notify";
    spec.messageOnly = true;
    HWND hwnd = CreateWindow(spec, nullptr, &data);
    // Class names match whatever their case. A title that differs rules the window out even if the
    // class matches, as the third lookup shows.
    EXPECT_EQ(FindWindow("download_cmd_window_class", L""), hwnd);
    EXPECT_EQ(FindWindow("", L"notify"), hwnd);
    EXPECT_EQ(FindWindow("DOWNLOAD_CMD_WINDOW_CLASS", L"other"), nullptr);
    EXPECT_EQ(GetWindowUserData(hwnd), &data);
    EXPECT_EQ(GetWindowThreadId(hwnd), CurrentThreadId());
    // Message-only windows never show.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
    EXPECT_EQ(FindWindow("DOWNLOAD_CMD_WINDOW_CLASS", L""), nullptr);
}

// Puts a hand-driven clock, starting at 1000, in place for one test. Threads that use it must be
// joined before the test body ends, since TearDown uninstalls it. The aliases below give the same
// fixture to differently named suites.
class TestClock : public testing::Test {
protected:
    void SetUp() override { InstallClock(&clock_); }
    void TearDown() override { InstallClock(nullptr); }
    ManualClock clock_{1000};
};

using Timers = TestClock;

TEST_F(Timers, FireOnTheTestClockOncePerLateTick) {
    int ticks = 0;
    HWND hwnd = MakeWindow([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_TIMER && w == 17) {
            ++ticks;
        }
        return 0;
    });
    ASSERT_TRUE(SetTimer(hwnd, 17, 100));
    struct Step {
        uint64_t advance;
        int ticksAfter;
    };
    // A late timer delivers one WM_TIMER however many periods it missed, and restarts from then.
    const Step steps[] = {{99, 0}, {1, 1}, {50, 1}, {50, 2}, {350, 3}, {99, 3}, {1, 4}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        clock_.Advance(steps[i].advance);
        RunUntilIdle();
        EXPECT_EQ(ticks, steps[i].ticksAfter) << "step " << i;
    }
    EXPECT_TRUE(KillTimer(hwnd, 17));
    // A second kill finds no such timer and says so.
    EXPECT_FALSE(KillTimer(hwnd, 17));
    clock_.Advance(1000);
    RunUntilIdle();
    EXPECT_EQ(ticks, 4);
    DestroyWindow(hwnd);
}

TEST_F(Timers, WakeAMessageLoopOnAnotherThreadWhenTheClockAdvances) {
    std::atomic<int> ticks{0};
    Event ticked(true, false);
    WindowThread owner([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TIMER) {
            // Counted before the event is set, so the test reads 1 once its wait returns.
            ++ticks;
            ticked.Set();
        }
        if (m == WM_CLOSE) {
            PostQuitMessage(0);
        }
        return DefWindowProc(h, m, w, l);
    });
    ASSERT_TRUE(SetTimer(owner.hwnd(), 1, 500));
    ASSERT_TRUE(WaitForClockWaiters(1));  // the owner's loop sleeps until its timer is due
    EXPECT_EQ(ticks.load(), 0);
    // Because the loop is known to be asleep by now, the tick proves that advancing the clock
    // wakes it, and not that it happened to look at the time later.
    clock_.Advance(500);
    EXPECT_EQ(ticked.Wait(kInfinite), kWaitObject0);
    EXPECT_EQ(ticks.load(), 1);
}

using PumpingWait = TestClock;

TEST_F(PumpingWait, ServesSendsAndPostsWhileWaitingForAnObject) {
    Event done(false, false);
    int posted = 0;
    HWND hwnd = MakeWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == kPong) {
            ++posted;
        }
        return m == kPing ? 11 : 0;
    });
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        PostMessage(hwnd, kPong, 0, 0);
        // The send returns only when the main thread serves it inside WaitPumping, and done is set
        // after that; a wait that didn't pump would never end.
        answer = SendMessage(hwnd, kPing, 0, 0);
        done.Set();
    });
    Event other(true, false);
    Waitable* objects[] = {&other, &done};
    // The result carries the index of the signalled object: done is second, hence the 1. The first
    // event is never set.
    EXPECT_EQ(WaitPumping(objects, 2, kInfinite), kWaitObject0 + 1);
    worker.join();
    EXPECT_EQ(answer.load(), 11);
    EXPECT_EQ(posted, 1);

    // The time-out follows the test clock.
    std::thread advancer([&] {
        // The advance must come after the main thread has begun to wait. Made earlier, it would
        // not count towards the 250 and the wait would never expire.
        if (WaitForClockWaiters(1)) {
            clock_.Advance(300);
        }
    });
    // The count of 1 leaves done out, so only the time-out can end this wait.
    EXPECT_EQ(WaitPumping(objects, 1, 250), kWaitTimeout);
    advancer.join();
    DestroyWindow(hwnd);
}

}  // namespace
}  // namespace plat
