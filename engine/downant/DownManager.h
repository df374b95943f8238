#pragma once
// DOWNANT::CDownManager: one download try of the alternative job. It fetches one URL through one
// ant (DownAnt.h) on a one-thread pool into the part file "temp_d/~Ko.temp.<base name>.0", puts
// the finished part at the destination and signals its done event; its client (the job) hears
// of every step through the client callback.
//
// Threads: Start, Begin, Wait and Stop run on the owner's thread; the ant's events, the final
// copy and the client callbacks run on the pool's thread. Getters may be called from any thread.
// A failed try deletes the file at the destination (an older file could pass for the new one)
// and keeps the part. Progress counts one 4096-byte block per data event, up to the announced
// total, so it stays 0 without one.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/downant/DownAnt.h"
#include "engine/downant/ThreadPool.h"
#include "platform/base/Sync.h"

namespace DOWNANT {

// Client callback kinds and their values.
enum ClientEventKind {
    kClientStateChanged = 0,   // class, state
    kClientWorkerCreated = 1,  // 0, the worker (CDownAnt*)
    kClientStatus = 2,         // part number (0), the status text (const char*, valid during the call)
    kClientSizeKnown = 3,      // total (low 32 bits), part count
    kClientData = 4,           // part number (0), bytes received so far (low 32 bits)
};
using ClientCallback = void (*)(void* client, int kind, intptr_t first, intptr_t second);

class CDownManager {
public:
    enum { kClassIdle = 0, kClassBusy = 1, kClassDone = 2, kClassFailed = 3 };
    enum ManagerState {
        kNothing = 0,
        kPrepared = 1,
        kPrepareFailed = 2,
        kStarted = 3,
        kConnecting = 4,
        kDone = 6,
        kCopyFailed = 7,
        kFailed = 8,
    };
    static constexpr size_t kMaxUrl = 2083;
    static constexpr size_t kMaxPath = 259;

    CDownManager();
    // Close.
    virtual ~CDownManager();
    CDownManager(const CDownManager&) = delete;
    CDownManager& operator=(const CDownManager&) = delete;

    // Checks the arguments and the URL and starts the pool; state 1, or 2 on failure.
    bool Start(const char* destination, const char* url, void* client, ClientCallback callback);
    // Queues the ant (state 3). When it cannot be queued the try fails at once (state 8) and the
    // done event is signalled, so a Wait still returns. False unless the state was 1 and it queued.
    bool Begin();
    // Asks a running ant to stop; the try then ends with state 8.
    void Stop();
    // Stop, then end and join the pool's thread. Nothing is reported after it returns.
    void Close();
    // Without pumping: whether the try's end is signalled now. With pumping: waits for it while
    // dispatching the calling thread's messages. One end is reported once; with no try open the
    // call returns false at once.
    bool Wait(bool pump);

    int GetClass() const { return m_class; }
    int GetState() const { return m_state; }
    int64_t GetTotal() const { return m_total; }
    int64_t GetDone() const { return m_done; }
    int GetSpeed() const { return m_speed; }
    const std::string& GetMessage() const { return m_message; }  // owner's thread

private:
    static void OnAntCallback(void* manager, CDownAnt* ant);
    void OnAntEvent(CDownAnt* ant);
    void SetState(int state);
    void OnSizeKnown(CDownAnt* ant);
    void OnData(CDownAnt* ant);
    void OnAntWorkOver();
    void OnAntWorkFailed();
    void ForgetWorker();
    void Report(int kind, intptr_t first, intptr_t second);
    void ReportStatus(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::atomic<int> m_class{kClassIdle};
    std::atomic<int> m_state{kNothing};
    std::string m_url;
    std::string m_destination;
    std::string m_tempName;
    std::string m_partPath;
    std::string m_message;
    void* m_client = nullptr;
    ClientCallback m_callback = nullptr;

    CThreadPool m_pool;
    plat::CriticalSection m_workerLock;
    CDownAnt* m_worker = nullptr;  // guarded by m_workerLock; the pool owns it
    int m_partCount = 0;

    std::atomic<int64_t> m_total{0};
    std::atomic<int64_t> m_done{0};
    std::atomic<int> m_speed{0};
    uint32_t m_startTick = 0;

    plat::Event m_doneEvent{false, false};
    bool m_tryOpen = false;  // owner's thread: Begin opened a try whose end no Wait has seen
};

}  // namespace DOWNANT
