#pragma once
// CAutoDownload: the abstract download job. One job fetches one URL at a time into one local file
// and reports state changes (WM_DOWNLOAD_STATE) and progress (WM_DOWNLOAD_PROGRESS) to the notify
// window given to Start. The owner drives it from one worker thread (Start, Run, Wait, GetState,
// Reset); Stop and the getters may be called from any thread (the state is atomic).
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/DownloadState.h"
#include "platform/ui/Messages.h"

// What the job reports with, one per job, owned by it.
struct DownloadNotifyRecord {
    plat::HWND notifyWindow = nullptr;  // null: nothing is sent
    std::atomic<uint32_t> state{DOWNLOAD_IDLE};
    int userValue = 0;  // wParam of both messages (the owner passes its ProcedureType)
    std::string url;
    std::string localPath;
};

class CAutoDownload {
public:
    CAutoDownload();
    virtual ~CAutoDownload();
    CAutoDownload(const CAutoDownload&) = delete;
    CAutoDownload& operator=(const CAutoDownload&) = delete;

    virtual int GetType() = 0;
    virtual DownloadState GetState() = 0;
    // False without writing when the state class is 0; else the sampled counts, and whether the
    // total is non-zero.
    virtual bool GetProgress(int64_t* total, int64_t* done) = 0;
    virtual int GetSpeed() = 0;  // bytes per second
    virtual bool Start(const char* url, const char* localPath, plat::HWND notifyWindow, int userValue) = 0;
    virtual void Reset() = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual bool Wait(bool pumpMessages) = 0;

    // HTTP status of the last completed transfer, 0 until then.
    int m_responseCode = 0;

protected:
    // Stores the state and, when it differs from the stored one and a window is set, sends
    // WM_DOWNLOAD_STATE.
    void NotifyState(DownloadState state);
    // Sends WM_DOWNLOAD_PROGRESS when a window is set.
    void NotifyProgress();

    DownloadNotifyRecord* m_notify;
};
