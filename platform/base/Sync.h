#pragma once
// Threads and synchronisation with Win32 meanings. Waits with time-outs follow the layer's clock.
// All objects are thread-safe; none may be copied.
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
enum WaitResult : uint32_t { kWaitObject0 = 0, kWaitTimeout = 258, kWaitFailed = 0xFFFFFFFFu };

class Waitable {
public:
    virtual ~Waitable() = default;
    // kWaitObject0 when signalled within the time, else kWaitTimeout.
    virtual WaitResult Wait(uint32_t milliseconds = kInfinite) = 0;
};

// An auto- or manual-reset event.
class Event : public Waitable {
public:
    Event(bool manualReset, bool initiallySet);
    ~Event() override;
    void Set();
    void Reset();
    bool IsSet() const;
    WaitResult Wait(uint32_t milliseconds = kInfinite) override;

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
// then detached and keeps running.
class Thread : public Waitable {
public:
    using Body = std::function<uint32_t()>;
    static std::shared_ptr<Thread> Start(Body body);
    ~Thread() override;
    WaitResult Wait(uint32_t milliseconds = kInfinite) override;
    bool IsRunning() const;
    uint32_t ExitCode() const;  // 259 (STILL_ACTIVE) while running
    uint32_t Id() const;

    struct Impl;
    explicit Thread(std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl_;
};

uint32_t CurrentThreadId();

// Waits for any one (or all) of the objects; returns kWaitObject0 + index of the one signalled.
WaitResult WaitForMultiple(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds);

}  // namespace plat
