/*
 * Runs the launcher's long jobs one at a time on a worker thread and does the downloading for
 * them. A start method checks the busy flag, sets the URL if it takes one and starts a worker; the
 * matching Run method calls the procedure, and FinishWorker clears the flag and sends the result
 * message. DownloadFile drives the one curl job from the worker, while progress comes back through
 * the notification window and OnNotifyMessage on the window thread. Init must come before the
 * start methods, since it supplies the settings and windows that the procedures and downloads use.
 */
#include "Procedure/ProcedureManager.h"

#include <cstdio>

#include "Procedure/ProcedureBase.h"
#include "Procedure/ProcedureGameInstall.h"
#include "Procedure/ProcedureGamePatch.h"
#include "Procedure/ProcedureGameRepair.h"
#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureSelfPatch.h"
#include "Procedure/ProcedureTypes.h"
#include "Procedure/ResultMessages.h"
#include "Procedure/RunningGame.h"
#include "Procedure/SyncClientFolder.h"
#include "Procedure/UpdateSources.h"
#include "engine/core/AutoDownload_Curl.h"
#include "engine/core/CurlGlobal.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/TextConvert.h"
#include "engine/downant/AutoDownload_DownAnt.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Profile.h"
#include "platform/ui/Window.h"

namespace {

// Two passes of three tries give a download at most six tries.
constexpr int kPasses = 2;
constexpr int kTriesPerPass = 3;
// Milliseconds that must be exceeded between two speed messages.
constexpr uint32_t kSpeedInterval = 1000;
// How long the shutdown waits for a busy worker before leaving it what it uses.
constexpr uint32_t kShutdownWait = 3000;

const char kNotifyWindowClass[] = "DOWNLOAD_CMD_WINDOW_CLASS";
const char kTempDownloadFolder[] = "temp_d";

}  // namespace

ProcedureManager::ProcedureManager() : m_freeSpace(plat::GetFreeDiskSpace) {
    m_procedures[PROC_SELF_PATCH] = std::make_unique<ProcedureSelfPatch>();
    m_procedures[PROC_GAME_REPAIR] = std::make_unique<ProcedureGameRepair>();
    m_procedures[PROC_GAME_PATCH] = std::make_unique<ProcedureGamePatch>();
    m_procedures[PROC_GAME_INSTALL] = std::make_unique<ProcedureGameInstall>();
    for (auto& entry : m_procedures) {
        entry.second->AttachManager(this);
    }
    m_curlGlobal = std::make_unique<CurlGlobal>();
    // Without a working libcurl setup m_curlJob stays null. The manager still works, but
    // TryDownload then refuses each try, so downloads fail and the procedures report it.
    if (m_curlGlobal->Ok()) {
        m_curlJob = std::make_unique<CAutoDownload_Curl>();
    }
    m_antJob = std::make_unique<CAutoDownload_DownAnt>();
}

ProcedureManager::~ProcedureManager() {
    if (m_worker != nullptr && m_worker->IsRunning()) {
        // Set before Stop, so that a worker whose transfer has just been stopped finds the flag
        // and does not begin its next try.
        m_bClosing = true;
        if (m_curlJob != nullptr) {
            m_curlJob->Stop();
        }
        // The wait has to pump messages: the worker may be blocked in a SendMessage to a window of
        // this thread and could not end under a plain wait.
        if (!WaitForWorker(kShutdownWait)) {
            // The worker still uses the procedures, the jobs, libcurl and the notification window:
            // they stay for the few moments until the process is gone. Its downloads fail at once
            // from now on, so it touches nothing else of the manager but plain flags.
            for (auto& entry : m_procedures) {
                // release() gives up ownership without deleting, so the destruction of the map and
                // the other members frees none of these objects under the worker.
                static_cast<void>(entry.second.release());
            }
            static_cast<void>(m_curlJob.release());
            static_cast<void>(m_antJob.release());
            static_cast<void>(m_curlGlobal.release());
            return;
        }
    }
    // The window goes first, so no late progress message reaches a manager that is partly taken
    // down. After it the curl job goes before m_curlGlobal, the reverse of the order in which the
    // constructor built them.
    if (m_hNotifyWnd != nullptr) {
        plat::DestroyWindow(m_hNotifyWnd);
    }
    m_procedures.clear();
    m_curlJob.reset();
    m_curlGlobal.reset();
    m_antJob.reset();
    m_worker.reset();
}

void ProcedureManager::Init(plat::HWND mainWindow, AskUserFunction askUser) {
    m_hMainWnd = mainWindow;
    m_askUser = askUser;
    for (auto& entry : m_procedures) {
        entry.second->Init(mainWindow, kLauncherSettingsPath);
        entry.second->SetAskUser(askUser);
    }
    // A repeated call sets up the procedures again but keeps the existing window.
    if (m_hNotifyWnd == nullptr) {
        plat::WindowSpec spec;
        spec.className = kNotifyWindowClass;
        spec.messageOnly = true;
        m_hNotifyWnd = plat::CreateWindow(spec, DownloadCmdWndProc);
        plat::SetWindowUserData(m_hNotifyWnd, this);
    }
}

// Uses find because operator[] would insert a null entry for an unknown type. The start and run
// methods use the result unchecked, relying on the constructor having registered all four types.
ProcedureBase* ProcedureManager::GetProcedure(int procedureType) const {
    const auto found = m_procedures.find(procedureType);
    return found == m_procedures.end() ? nullptr : found->second.get();
}

// Calling an empty std::function throws, so an empty query restores the platform default.
void ProcedureManager::SetFreeSpaceQuery(FreeSpaceQuery query) {
    m_freeSpace = query ? std::move(query) : FreeSpaceQuery(plat::GetFreeDiskSpace);
}

// May be reached from inside the handler of the previous worker's result message, while that
// worker is still waiting in SendMessage. Callers have already checked the busy flag.
bool ProcedureManager::StartWorker(uint32_t (*threadProc)(void*)) {
    m_worker.reset();
    // Set before the thread exists: a short worker could finish and clear the flag before Start
    // returns, and setting it afterwards would leave the manager busy for good.
    m_bBusy = true;
    m_worker = plat::Thread::Start([this, threadProc]() { return threadProc(this); });
    if (m_worker == nullptr) {
        m_bBusy = false;
        return false;
    }
    return true;
}

bool ProcedureManager::StartSelfPatch() {
    if (m_bBusy) {
        return false;
    }
    return StartWorker(SelfPatchThreadProc);
}

bool ProcedureManager::StartGamePatch(std::string baseUrl) {
    if (m_bBusy) {
        return false;
    }
    // The URL is changed only after the busy check, because a running procedure works with its
    // URLs on the worker thread.
    GetProcedure(PROC_GAME_PATCH)->SetUrl(baseUrl);
    return StartWorker(GamePatchThreadProc);
}

bool ProcedureManager::StartGameRepair(std::string baseUrl) {
    if (m_bBusy) {
        return false;
    }
    // Asked after the busy check, so the user is not bothered for a repair that could not start,
    // and before the URL or a worker is touched, so a refusal changes nothing.
    if (!CloseRunningGame(m_hMainWnd, m_askUser)) {
        return false;
    }
    GetProcedure(PROC_GAME_REPAIR)->SetUrl(baseUrl);
    if (!StartWorker(GameRepairThreadProc)) {
        return false;
    }
    if (m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, WM_PROC_REPAIR_LAUNCHED, 0, 0);
    }
    return true;
}

bool ProcedureManager::StartGameInstall(std::string baseUrl) {
    if (m_bBusy) {
        return false;
    }
    GetProcedure(PROC_GAME_INSTALL)->SetUrl(baseUrl);
    return StartWorker(GameInstallThreadProc);
}

// Returns true at once when no worker was ever started. A time-out leaves the worker running.
bool ProcedureManager::WaitForWorker(uint32_t milliseconds) {
    // A handler run while waiting may start the next worker and replace m_worker.
    const std::shared_ptr<plat::Thread> worker = m_worker;
    if (worker == nullptr) {
        return true;
    }
    plat::Waitable* waitable = worker.get();
    return plat::WaitPumping(&waitable, 1, milliseconds) == plat::kWaitObject0;
}

void ProcedureManager::FinishWorker(int procedureType, int result) {
    const plat::UINT message = ResultMessageOf(procedureType, result);
    // Cleared before the send, because SendMessage returns only when the handler has: clearing it
    // afterwards would refuse a start made from inside the handler. A message of 0 means the
    // result has none to send.
    m_bBusy = false;
    if (message != 0 && m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, message, 0, 0);
    }
}

void ProcedureManager::RunSelfPatch() {
    if (m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, WM_PROC_SELF_START, 0, 0);
    }
    // The debug switch in the launcher settings reports "no need" without running the self patch
    // or SyncClientFolder. As it bypasses FinishWorker, it repeats the same order: flag first,
    // then message.
    if (plat::GetPrivateProfileInt("debug", "debug", 0, kLauncherSettingsPath) == 1) {
        m_bBusy = false;
        if (m_hMainWnd != nullptr) {
            plat::SendMessage(m_hMainWnd, WM_PROC_SELF_NO_NEED, 0, 0);
        }
        WriteLog("debug");
        return;
    }
    const int result = GetProcedure(PROC_SELF_PATCH)->Run();
    // Synchronised only after a successful self patch, and while the busy flag is still set, so no
    // other procedure can start in the middle of it.
    if (result == REPAIR_NO_NEED || result == REPAIR_DONE) {
        SyncClientFolder();
    }
    FinishWorker(PROC_SELF_PATCH, result);
}

void ProcedureManager::RunGameRepair() {
    if (m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, WM_PROC_REPAIR_START, 0, 0);
    }
    FinishWorker(PROC_GAME_REPAIR, GetProcedure(PROC_GAME_REPAIR)->Run());
}

void ProcedureManager::RunGamePatch() {
    if (m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, WM_PROC_PATCH_START, 0, 0);
    }
    FinishWorker(PROC_GAME_PATCH, GetProcedure(PROC_GAME_PATCH)->Run());
}

void ProcedureManager::RunGameInstall() {
    if (m_hMainWnd != nullptr) {
        plat::SendMessage(m_hMainWnd, WM_PROC_INSTALL_START, 0, 0);
    }
    FinishWorker(PROC_GAME_INSTALL, GetProcedure(PROC_GAME_INSTALL)->Run());
}

bool ProcedureManager::DownloadFile(const char* url, const char* localPath, int userValue, int64_t maxBytes) {
    if (url == nullptr || url[0] == '\0') {
        return false;
    }
    // A manager that is going may already have released what a download needs.
    if (m_bClosing) {
        return false;
    }
    // Done for each call, so the folder is there again even if it was removed between two
    // downloads.
    CreateFileDir(kTempDownloadFolder, false);

    const int64_t freeSpace = m_freeSpace(localPath != nullptr ? localPath : "");
    // A negative answer skips the check and lets the download go on; only a known amount below the
    // minimum stops it.
    if (freeSpace >= 0 && freeSpace < kMinimumFreeSpace) {
        if (m_askUser != nullptr) {
            m_askUser(L"Insufficient storage space!", L"Attention", m_hMainWnd);
        }
        return false;
    }

    // The tick makes the address differ between calls, so a cache keyed by the full address does
    // not answer with an older copy. All tries of one call share the same value.
    char query[32] = {};
    std::snprintf(query, sizeof(query), "?rand=%lu", static_cast<unsigned long>(plat::GetTickCount()));
    const std::string logAddress = BackslashToSlash(url) + query;
    const std::string wireAddress = UrlEncodePath(logAddress.c_str());

    for (int pass = 0; pass < kPasses; ++pass) {
        for (int attempt = 0; attempt < kTriesPerPass; ++attempt) {
            if (TryDownload(wireAddress, logAddress, localPath, userValue, maxBytes)) {
                return true;
            }
        }
        // Two failed passes bring the selector back to where it began. A success in the second
        // pass leaves it flipped: starting at 1, the next download is logged as "Ant" first.
        m_nJobSelector = m_nJobSelector == 1 ? 0 : 1;
    }
    const int responseCode = m_curlJob != nullptr ? m_curlJob->m_responseCode : 0;
    const int state = m_curlJob != nullptr ? static_cast<int>(m_curlJob->GetState()) : 0;
    WriteLog("start file download fail: %d %s <-- %s ResponseCode =%d, State = %d", userValue, localPath,
             wireAddress.c_str(), responseCode, state);
    return false;
}

// One try on the curl job; both passes use it, the selector only names the pass in the log.
bool ProcedureManager::TryDownload(const std::string& wireAddress, const std::string& logAddress,
                                   const char* localPath, int userValue, int64_t maxBytes) {
    WriteLog("start file download: %s %s <-- %s ", m_nJobSelector == 1 ? "Curl" : "Ant", localPath,
             logAddress.c_str());
    // The closing flag is tested again for each try, so a shutdown in the middle of DownloadFile's
    // loops ends the remaining tries quickly.
    if (m_curlJob == nullptr || m_bClosing) {
        return false;
    }
    m_curlJob->SetSizeLimit(maxBytes);
    if (!m_curlJob->Start(wireAddress.c_str(), localPath, m_hNotifyWnd, userValue)) {
        return false;
    }
    m_curlJob->Run();
    m_curlJob->Wait(true);
    // Taken before Reset, so the answer does not depend on the state Reset leaves behind. Reset
    // then runs after success and failure alike, as the same job serves the next try.
    const bool succeeded = IsDownloadSuccess(m_curlJob->GetState());
    if (succeeded) {
        WriteLog("start file download success : %d %s <-- %s ", userValue, localPath, logAddress.c_str());
    }
    m_curlJob->Reset();
    return succeeded;
}

// Runs on the window thread while the worker is inside the transfer. A state message is accepted
// but needs no action, because TryDownload reads the final state itself.
plat::LRESULT ProcedureManager::OnNotifyMessage(plat::UINT message) {
    if (message != WM_DOWNLOAD_PROGRESS) {
        return 1;
    }
    int64_t total = 0;
    int64_t done = 0;
    if (m_curlJob == nullptr || !m_curlJob->GetProgress(&total, &done)) {
        return 1;
    }
    if (m_hMainWnd != nullptr) {
        // Whole 64-bit counts: a game package can be larger than 4 GiB.
        plat::SendMessage(m_hMainWnd, WM_PROC_FILE_BYTES, static_cast<plat::WPARAM>(done),
                          static_cast<plat::LPARAM>(total));
    }
    const uint32_t now = plat::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: with a last tick of 4294967000
    // and now 500 the difference is 796, so no speed is sent yet.
    if (now - m_lastSpeedTick > kSpeedInterval) {
        const int speed = m_curlJob->GetSpeed();
        if (m_hMainWnd != nullptr) {
            // Kept in a named local so that the text lives until the synchronous send has
            // returned.
            const std::string text = FormatSizeText(speed);
            plat::SendMessage(m_hMainWnd, WM_PROC_SPEED, static_cast<plat::WPARAM>(speed),
                              reinterpret_cast<plat::LPARAM>(text.c_str()));
        }
        m_lastSpeedTick = now;
    }
    return 1;
}

// The message parameters are not handed on: the manager asks the curl job for the current counts
// instead. Everything else gets the default handling.
plat::LRESULT DownloadCmdWndProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                 plat::LPARAM lParam) {
    auto* manager = static_cast<ProcedureManager*>(plat::GetWindowUserData(hwnd));
    // The creation messages arrive before the window data is set.
    if (manager != nullptr && (message == WM_DOWNLOAD_STATE || message == WM_DOWNLOAD_PROGRESS)) {
        return manager->OnNotifyMessage(message);
    }
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// Like the three entry points below, returns 0 whatever the outcome; the result travels by window
// message, not by exit code.
uint32_t SelfPatchThreadProc(void* manager) {
    static_cast<ProcedureManager*>(manager)->RunSelfPatch();
    return 0;
}

uint32_t GameRepairThreadProc(void* manager) {
    static_cast<ProcedureManager*>(manager)->RunGameRepair();
    return 0;
}

uint32_t GamePatchThreadProc(void* manager) {
    static_cast<ProcedureManager*>(manager)->RunGamePatch();
    return 0;
}

uint32_t GameInstallThreadProc(void* manager) {
    static_cast<ProcedureManager*>(manager)->RunGameInstall();
    return 0;
}
