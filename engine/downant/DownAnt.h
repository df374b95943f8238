#pragma once
// DOWNANT::CDownAnt, the download engine's worker ("ant"): fetches one URL with a plain HTTP GET
// (InetSession) into one part file and reports every step of its life as a DOWN_STATE event to
// its client. Prepare runs on the client's thread; Run, the status reports and every later
// notification run on the pool's thread. The stop flag is the only member another thread writes.
// Exactly one notification of class 2 (over) or 3 (failed) ends every run; it is the ant's last
// act, and the client must not touch the ant after handling it (the pool then deletes it).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/downant/InetSession.h"
#include "engine/downant/ThreadPool.h"

namespace DOWNANT {

class CDownAnt;
// Called after every change of the ant's event; the client reads the details from the ant.
using AntCallback = void (*)(void* clientData, CDownAnt* ant);

class CDownAnt : public CThreadRequest {
public:
    enum DOWN_STATE {
        kNothing = 0,
        kPrepared = 1,
        kPrepareFailed = 2,
        kRequestOpened = 3,
        kResolving = 4,
        kResolved = 5,
        kConnecting = 6,
        kConnected = 7,
        kRedirected = 8,
        kSizeQueried = 9,
        kData = 10,  // once before the first read, then after every block
        kFinished = 11,
        kCancelled = 13,
        kFileCreateFailed = 15,
        kOpenFailed = 16,
        kCallbackFailed = 17,
        kConnectFailed = 18,
        kOpenRequestFailed = 19,
        kSendFailed = 20,
        kStatusQueryFailed = 21,
        kProxyAuthentication = 22,  // status 407
        kAuthentication = 23,       // status 401
        kBadStatus = 24,            // any other status but 200
        kReadFailed = 25,
        kWriteFailed = 26,
    };
    // Event classes: 0 to 2 idle, 3 to 10 busy, 11 and 12 over, 13 to 26 failed.
    enum { kClassIdle = 0, kClassBusy = 1, kClassOver = 2, kClassFailed = 3 };
    static int ClassOf(int event);

    static constexpr size_t kMaxUrl = 2083;
    static constexpr size_t kMaxPath = 259;
    static constexpr size_t kMaxText = 259;
    static constexpr uint32_t kBlockSize = 4096;

    CDownAnt() = default;
    ~CDownAnt() override;
    CDownAnt(const CDownAnt&) = delete;
    CDownAnt& operator=(const CDownAnt&) = delete;

    // Canonicalises (browser mode) and cracks a URL; false unless its scheme is one of 1 to 7.
    static bool CrackUrl(const std::string& url, inet::UrlComponents* parts);

    // Keeps the URL and the part-file path, cracks the URL; event 1, or 2 on failure (notified).
    bool Prepare(const char* url, const char* partPath, void* clientData, AntCallback callback);
    // The whole transfer, on the pool's thread.
    void Run(int threadNumber) override;
    // A status report of the HTTP client: resolving, resolved, connecting, connected, redirect.
    virtual void OnStatus(uint32_t status, const void* info);
    // Reports the current event to the client; closes everything once the run is over or failed.
    virtual void Notify();

    // The client's stop request: the run ends with event 13 after its current step.
    void RequestStop() { m_stop = true; }

    int GetEvent() const { return m_event; }
    int GetClass() const { return m_class; }
    bool IsSizeKnown() const { return m_sizeKnown; }
    int64_t GetFileSize() const { return m_fileSize; }
    int64_t GetBytesReceived() const { return m_received; }
    const std::string& GetHostName() const { return m_hostName; }
    const std::string& GetMessage() const { return m_message; }
    const std::string& GetPartPath() const { return m_partPath; }

private:
    static void OnInetStatus(inet::HINTERNET handle, uintptr_t context, uint32_t status, const void* info,
                             uint32_t infoLength);
    void Transfer();
    bool ReceiveBody();
    // Sets event 13 when the stop flag is set.
    bool CheckAbort();
    void SetEvent(int event) { m_event = event; }
    void SetMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CloseAll();

    std::string m_url;
    std::string m_partPath;
    std::string m_hostName;
    std::string m_urlPath;
    uint16_t m_port = 80;
    int m_scheme = -1;

    inet::HINTERNET m_root = nullptr;
    inet::HINTERNET m_connection = nullptr;
    inet::HINTERNET m_request = nullptr;
    FILE* m_partFile = nullptr;

    std::atomic<bool> m_stop{false};
    bool m_sizeKnown = false;
    int64_t m_fileSize = 0;
    int64_t m_received = 0;
    int m_event = kNothing;
    int m_class = kClassIdle;
    std::string m_message;

    AntCallback m_callback = nullptr;
    void* m_clientData = nullptr;
};

}  // namespace DOWNANT
