#pragma once
// CAutoDownload_DownAnt: the alternative download job. Run only queues the transfer on the
// engine's own worker thread (DOWNANT::CDownManager); Wait blocks, optionally pumping the
// calling thread's messages, until that try has ended. Every try needs a Reset afterwards, which
// replaces the manager. The response code stays 0; there is no size check against the announced
// length beyond the transfer's own (a body cut short fails). Every state notice carries a state
// that GetState reports while the notice is handled: Stop sends none (the stopped try reports its
// own end), Reset sends DOWNLOAD_IDLE.
//
// Threads: Start, Run, Wait, Stop and Reset on the owner's thread. WM_DOWNLOAD_STATE and
// WM_DOWNLOAD_PROGRESS are sent from the owner's thread up to Run and from the engine's thread
// after it; the getters may be called from any thread, the notify window's handler included.
#include <atomic>

#include "engine/core/AutoDownload.h"
#include "engine/downant/DownManager.h"

class CAutoDownload_DownAnt : public CAutoDownload {
public:
    CAutoDownload_DownAnt();
    ~CAutoDownload_DownAnt() override;

    int GetType() override { return 0; }
    DownloadState GetState() override;
    bool GetProgress(int64_t* total, int64_t* done) override;
    int GetSpeed() override;
    bool Start(const char* url, const char* localPath, plat::HWND notifyWindow, int userValue) override;
    void Reset() override;
    void Run() override;
    void Stop() override;
    bool Wait(bool pumpMessages) override;

    // The manager's state as a DownloadState.
    static DownloadState DownloadStateOf(int managerState);

private:
    static void OnManagerEvent(void* job, int kind, intptr_t first, intptr_t second);

    // Replaced only by Reset on the owner's thread, once the old one's engine thread has ended.
    std::atomic<DOWNANT::CDownManager*> m_manager;
};
