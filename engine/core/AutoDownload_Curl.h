#pragma once
// CAutoDownload_Curl: the job every download uses. Run performs a synchronous libcurl transfer on
// the calling thread into "temp_d/~Ko.temp.<base name>", checks the received size against the
// announced Content-Length and puts the file at the local path (replacing a read-only one).
// The folder temp_d in the current folder must exist, and libcurl must be initialised
// (CurlGlobal.h) before a job is built. Threads: see AutoDownload.h.
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/core/AutoDownload.h"

class CAutoDownload_Curl : public CAutoDownload {
public:
    // A transfer slower than the limit for the whole time is aborted.
    static constexpr long kLowSpeedTimeSeconds = 30;
    static constexpr long kLowSpeedLimitBytes = 1;
    static constexpr int64_t kNoSizeLimit = -1;

    CAutoDownload_Curl();
    ~CAutoDownload_Curl() override;

    int GetType() override { return 2; }
    DownloadState GetState() override;
    bool GetProgress(int64_t* total, int64_t* done) override;
    int GetSpeed() override;
    bool Start(const char* url, const char* localPath, plat::HWND notifyWindow, int userValue) override;
    void Reset() override;
    void Run() override;
    void Stop() override;
    bool Wait(bool pumpMessages) override;

    // The low-speed abort, for tests that cannot wait 30 seconds; applies from the next Start.
    void SetLowSpeedLimit(long seconds, long bytesPerSecond);
    // The most bytes a transfer may bring (kNoSizeLimit: any); one announcing or bringing more
    // fails at once. Applies from the next Start.
    void SetSizeLimit(int64_t maxBytes);

private:
    static size_t WriteBlock(char* data, size_t size, size_t count, void* userData);
    static int OnProgress(void* userData, int64_t total, int64_t received, int64_t, int64_t);
    int Progress(int64_t total, int64_t received);
    bool Prepare();
    void Fail();
    void CloseTransfer();
    void CheckAndPlace();

    char m_tempPath[260] = {};
    FILE* m_tempFile = nullptr;
    void* m_curl = nullptr;  // CURL*
    // Written by the transfer thread, read by the notify window's thread.
    std::atomic<int64_t> m_sampleTotal{0};
    std::atomic<int64_t> m_sampleDone{0};
    std::atomic<int> m_speed{0};
    uint32_t m_sampleTick = 0;  // 0: no sample yet
    long m_lowSpeedTime = kLowSpeedTimeSeconds;
    long m_lowSpeedLimit = kLowSpeedLimitBytes;
    int64_t m_sizeLimit = kNoSizeLimit;
    int64_t m_written = 0;  // bytes of the current transfer written to the temporary file
};
