#pragma once
// Threads and synchronisation with Win32 meanings. Waits with time-outs follow the layer's clock
// (Clock.h). All objects are thread-safe; none may be copied.
//
// How waiting works: the signal state of every waitable object is guarded by one lock of the layer
// (the wait lock). A waiter checks its objects under that lock and sleeps on one condition; every
// change that may signal an object wakes all waiters to re-check (WakeWaiters), and then calls
// every wait observer. So WaitForMultiple needs no polling, and a waiter that also waits for
// something else (the window layer's message-pumping waits) either passes its own condition to
// WaitForMultipleOr and calls WakeWaiters when that condition may have changed, or registers a
// wait observer that wakes its own loop, which then re-checks its objects with a zero time-out.
// Objects made outside this file (a process, a window-layer object) derive from Waitable, keep
// their signal state under LockWaitState() and call WakeWaiters() after changing it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
enum WaitResult : uint32_t { kWaitObject0 = 0, kWaitTimeout = 258, kWaitFailed = 0xFFFFFFFFu };
// The most objects one WaitForMultiple accepts, as on Windows.
inline constexpr uint32_t kMaximumWaitObjects = 64;

class Waitable {
public:
    virtual ~Waitable() = default;
    // kWaitObject0 when signalled within the time, else kWaitTimeout.
    virtual WaitResult Wait(uint32_t milliseconds = kInfinite);

    // The signal hooks; called with the wait lock held. `ConsumeSignalLocked` takes what a
    // satisfied wait takes (an auto-reset event resets, a semaphore counts down).
    virtual bool IsSignalledLocked() const = 0;
    virtual void ConsumeSignalLocked() {}
};

// The wait lock; hold it while changing a signal state, release it, then call WakeWaiters().
std::unique_lock<std::mutex> LockWaitState();
// Wakes every blocked wait to re-check its objects, then calls every wait observer.
void WakeWaiters();
// `onChange` runs (on the changing thread, with no wait lock held) after any object may have
// become signalled, and after WakeWaiters() calls. It must not block, nor add or remove
// observers: notify and return. Once RemoveWaitObserver has returned, it is never called again.
uint64_t AddWaitObserver(std::function<void()> onChange);
void RemoveWaitObserver(uint64_t id);

// An auto- or manual-reset event.
class Event : public Waitable {
public:
    Event(bool manualReset, bool initiallySet);
    ~Event() override;
    void Set();
    void Reset();
    bool IsSet() const;
    WaitResult Wait(uint32_t milliseconds = kInfinite) override;
    bool IsSignalledLocked() const override;
    void ConsumeSignalLocked() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Semaphore : public Waitable {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount);
    ~Semaphore() override;
    bool Release(int32_t count = 1);  // false when it would pass the maximum
    WaitResult Wait(uint32_t milliseconds = kInfinite) override;
    bool IsSignalledLocked() const override;
    void ConsumeSignalLocked() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A recursive lock, as a Windows critical section.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    void Enter();
    void Leave();
    bool TryEnter();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Lock {
public:
    explicit Lock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Lock() { section_.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CriticalSection& section_;
};

// A thread whose handle exists before its body runs: `Start` creates it suspended-like, the body
// begins once `Start` has returned the handle (the start gate). The handle is waitable (signalled
// when the body has returned) and may be closed before or after the thread ends; the thread is
// then detached and keeps running. Where the body reads the handle from a variable that the
// caller assigns, use CreateSuspended, assign, then Resume (CREATE_SUSPENDED and ResumeThread).
class Thread : public Waitable {
public:
    using Body = std::function<uint32_t()>;
    // nullptr (and kErrorNotEnoughMemory) when no thread can be made.
    static std::shared_ptr<Thread> Start(Body body);
    static std::shared_ptr<Thread> CreateSuspended(Body body);
    void Resume();  // opens the start gate; further calls do nothing
    ~Thread() override;
    WaitResult Wait(uint32_t milliseconds = kInfinite) override;
    bool IsRunning() const;
    uint32_t ExitCode() const;  // 259 (STILL_ACTIVE) while running
    uint32_t Id() const;
    bool IsSignalledLocked() const override;

    struct Impl;
    explicit Thread(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl_;
};

// A small number that names the calling thread for its life (never 0).
uint32_t CurrentThreadId();

// Waits for any one (or all) of the objects; returns kWaitObject0 + index of the one signalled
// (the lowest index when several are), kWaitObject0 when all are, kWaitTimeout, or kWaitFailed
// with kErrorInvalidParameter for no objects, more than kMaximumWaitObjects or a null one.
WaitResult WaitForMultiple(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds);

// As WaitForMultiple, and also returns kWaitObject0 + count once `interrupted()` is true.
// `interrupted` runs with the wait lock held: it may take locks of its own but never the wait lock
// or a lock under which someone calls into this file. Whoever makes it true calls WakeWaiters().
WaitResult WaitForMultipleOr(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds,
                             const std::function<bool()>& interrupted);

}  // namespace plat
