#pragma once
// ProcedureManager: the launcher's single owner of its four long-running jobs. It owns one
// procedure of each kind, the download jobs, at most one worker thread at a time and a hidden
// notification window ("DOWNLOAD_CMD_WINDOW_CLASS") that turns the download job's progress into
// byte-count and speed messages for the main window. Each start operation runs its procedure on a
// new worker, which sends a start message, runs it and sends the one result message of its table.
//
// Threads: Init, the start operations and the notification window run on the window thread; the
// worker runs the procedure and DownloadFile. The busy flag is the only value both write: a
// worker stops counting as running the moment it begins to send its result message, so the main
// window may start the next procedure from inside its handler of that message.
//
// The launcher uses the one instance `theProcedureManager`; tests may build their own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Procedure/AskUser.h"
#include "Procedure/DownloadLimit.h"
#include "engine/core/FreeSpace.h"
#include "platform/base/Sync.h"
#include "platform/ui/Messages.h"

class ProcedureBase;
class CAutoDownload;
class CAutoDownload_Curl;
class CurlGlobal;

class ProcedureManager {
public:
    ProcedureManager();
    // When a worker still runs (the process ends during a procedure), its transfer is asked to stop
    // and the worker is given a moment; if it is still running then, nothing it uses is freed.
    ~ProcedureManager();
    ProcedureManager(const ProcedureManager&) = delete;
    ProcedureManager& operator=(const ProcedureManager&) = delete;

    // Window thread, once: initialises the procedures from ".\launcher.ini" and creates the
    // notification window on the calling thread. `askUser` is the program's message box, for the
    // questions the procedures and the downloads ask (owned by the main window).
    void Init(plat::HWND mainWindow, AskUserFunction askUser);

    // Window thread. False when a worker still runs (nothing changes), or the worker could not
    // start; the game repair also when a running game was not ended.
    bool StartSelfPatch();
    bool StartGamePatch(std::string baseUrl);
    bool StartGameRepair(std::string baseUrl);
    bool StartGameInstall(std::string baseUrl);

    // Worker thread: fetches `url` to `localPath` in up to two passes of three tries. True when the
    // file now lies at the local path. `userValue` is the caller's ProcedureType. A transfer that
    // announces or brings more than `maxBytes` (the expected size where the caller knows it)
    // fails at once.
    bool DownloadFile(const char* url, const char* localPath, int userValue,
                      int64_t maxBytes = kUnknownSizeDownloadLimit);

    // Worker bodies.
    void RunSelfPatch();
    void RunGameRepair();
    void RunGamePatch();
    void RunGameInstall();

    // The procedure of a ProcedureType, or null.
    ProcedureBase* GetProcedure(int procedureType) const;
    bool IsBusy() const { return m_bBusy; }
    plat::HWND NotifyWindow() const { return m_hNotifyWnd; }
    // Waits (serving the calling thread's messages) until the last worker has ended; false on
    // time-out. For the test driver and the shutdown.
    bool WaitForWorker(uint32_t milliseconds);

    // The default asks the platform.
    void SetFreeSpaceQuery(FreeSpaceQuery query);

    // The notification window's procedure.
    plat::LRESULT OnNotifyMessage(plat::UINT message);

private:
    bool StartWorker(uint32_t (*threadProc)(void*));
    void FinishWorker(int procedureType, int result);
    bool TryDownload(const std::string& wireAddress, const std::string& logAddress, const char* localPath,
                     int userValue, int64_t maxBytes);

    plat::HWND m_hMainWnd = nullptr;
    AskUserFunction m_askUser = nullptr;
    std::shared_ptr<plat::Thread> m_worker;
    std::unique_ptr<CurlGlobal> m_curlGlobal;
    std::unique_ptr<CAutoDownload_Curl> m_curlJob;
    std::unique_ptr<CAutoDownload> m_antJob;
    plat::HWND m_hNotifyWnd = nullptr;
    int m_nJobSelector = 1;  // 1 "Curl", 0 "Ant": the word of the pass in the download log
    std::map<int, std::unique_ptr<ProcedureBase>> m_procedures;
    std::atomic<bool> m_bBusy{false};
    // Set when the manager goes: every later download try fails at once.
    std::atomic<bool> m_bClosing{false};
    // Tick of the last WM_PROC_SPEED; only the notification window uses it.
    uint32_t m_lastSpeedTick = 0;
    FreeSpaceQuery m_freeSpace;
};

// Window procedure of the notification window; its user data is the manager.
plat::LRESULT DownloadCmdWndProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                 plat::LPARAM lParam);

// Worker entry points; the argument is the manager.
uint32_t SelfPatchThreadProc(void* manager);
uint32_t GameRepairThreadProc(void* manager);
uint32_t GamePatchThreadProc(void* manager);
uint32_t GameInstallThreadProc(void* manager);

// The launcher's process-wide manager, built before the application runs.
extern ProcedureManager theProcedureManager;
