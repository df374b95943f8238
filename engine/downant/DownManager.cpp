/*
 * Carries one download try from the argument check to the final copy. Start validates and starts
 * the pool, Begin hands one ant to it, and the ant's notifications become manager states, progress
 * figures and client callbacks. At the end the part is copied to the destination, or the
 * destination is removed, and the done event is set last to release Wait. Begin works only after a
 * successful Start. The worker pointer is shared by the owner's thread and the pool's thread under
 * a lock.
 */
#include "engine/downant/DownManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "engine/downant/DownAntTrace.h"
#include "engine/downant/InetSession.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/ui/Window.h"

namespace DOWNANT {

namespace {

constexpr uint32_t kConnectionsPerServer = 2;
constexpr const char* kPartSuffix = ".0";

int ClassOfState(int state) {
    // State 5 has no name in the enum but still belongs to the busy range.
    if (state >= CDownManager::kStarted && state <= 5) {
        return CDownManager::kClassBusy;
    }
    if (state == CDownManager::kDone) {
        return CDownManager::kClassDone;
    }
    if (state == CDownManager::kCopyFailed || state == CDownManager::kFailed) {
        return CDownManager::kClassFailed;
    }
    return CDownManager::kClassIdle;
}

// "temp_d/~Ko.temp." and the destination's file name without its extension.
std::string TempNameFor(const std::string& destination) {
    std::string base = plat::FileNameOf(destination);
    // Only the last extension goes: "a.b.zip" becomes "a.b".
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) {
        base.resize(dot);
    }
    return "temp_d/~Ko.temp." + base;
}

}  // namespace

CDownManager::CDownManager() = default;

CDownManager::~CDownManager() {
    // The pool's thread calls back into this object, so it must have ended before the members are
    // destroyed.
    Close();
}

void CDownManager::Close() {
    // The stop request comes first so that the shutdown need not sit through the rest of a long
    // transfer.
    Stop();
    m_pool.Shutdown();
}

bool CDownManager::Start(const char* destination, const char* url, void* client, ClientCallback callback) {
    m_url = url != nullptr ? url : "";
    m_destination = destination != nullptr ? destination : "";
    m_client = client;
    m_callback = callback;
    m_tempName = TempNameFor(m_destination);
    inet::UrlComponents parts;
    const bool empty = m_url.empty() || m_destination.empty();
    // The 2 leaves room for the ".0" suffix: a temp name of 257 bytes gives a part path of exactly
    // 259.
    const bool fits =
        m_url.size() <= kMaxUrl && m_destination.size() <= kMaxPath && m_tempName.size() + 2 <= kMaxPath;
    if (empty || !fits || !CDownAnt::CrackUrl(m_url, &parts)) {
        char text[CDownAnt::kMaxText + 1];
        if (empty) {
            std::snprintf(text, sizeof(text), "下载地址和本地文件地址不能为空");
        } else {
            std::snprintf(text, sizeof(text), "非法的下载地址: %s", m_url.c_str());
        }
        m_message = text;
        SetState(kPrepareFailed);
        return false;
    }
    m_partPath = m_tempName + kPartSuffix;
    SetState(kPrepared);
    inet::InternetSetMaxConnectionsPerServer(kConnectionsPerServer, kConnectionsPerServer);
    m_pool.Start();
    return true;
}

bool CDownManager::Begin() {
    // Begin itself moves the state on to 3, so a second call fails here until Start has succeeded
    // again.
    if (m_state != kPrepared) {
        return false;
    }
    auto ant = std::make_unique<CDownAnt>();
    const bool prepared = ant->Prepare(m_url.c_str(), m_partPath.c_str(), this, OnAntCallback);
    Report(kClientWorkerCreated, 0, reinterpret_cast<intptr_t>(ant.get()));
    m_total = 0;
    m_done = 0;
    m_speed = 0;
    m_partCount = 0;
    m_tryOpen = true;
    // Reported before the ant is queued, so that no later event of the ant can be overtaken.
    SetState(kStarted);
    {
        // The pointer must be set before the ant is queued. The ant may run and end at once on the
        // pool's thread, and a later store would bring back a pointer that ForgetWorker had
        // already cleared.
        plat::Lock lock(m_workerLock);
        m_worker = ant.get();
    }
    if (prepared && m_pool.Enqueue(std::move(ant))) {
        return true;
    }
    ForgetWorker();
    SetState(kFailed);
    m_doneEvent.Set();
    return false;
}

void CDownManager::Stop() {
    // The lock is held across the call, so ForgetWorker cannot finish, and the ant cannot be
    // deleted, between the check and the request.
    plat::Lock lock(m_workerLock);
    if (m_worker != nullptr) {
        m_worker->RequestStop();
    }
}

bool CDownManager::Wait(bool pump) {
    if (!m_tryOpen) {
        return false;
    }
    bool ended;
    if (pump) {
        plat::Waitable* objects[] = {&m_doneEvent};
        ended = plat::WaitPumping(objects, 1, plat::kInfinite) == plat::kWaitObject0;
    } else {
        ended = m_doneEvent.Wait(0) == plat::kWaitObject0;
    }
    if (ended) {
        // Closes the try, because another pumping Wait would otherwise block without limit on an
        // end already taken.
        m_tryOpen = false;
    }
    return ended;
}

void CDownManager::OnAntCallback(void* manager, CDownAnt* ant) {
    static_cast<CDownManager*>(manager)->OnAntEvent(ant);
}

void CDownManager::OnAntEvent(CDownAnt* ant) {
    switch (ant->GetClass()) {
        case CDownAnt::kClassIdle:
            // A failed Prepare is idle too and passes without a status text; Begin reports it as
            // state 8.
            if (ant->GetEvent() == CDownAnt::kPrepared) {
                ReportStatus("初始化成功");
            }
            break;
        case CDownAnt::kClassBusy:
            switch (ant->GetEvent()) {
                case CDownAnt::kResolving:
                    // State 4 begins with the name lookup; the later connection steps change only
                    // the status text.
                    SetState(kConnecting);
                    ReportStatus("查找服务器: %s...", ant->GetHostName().c_str());
                    break;
                case CDownAnt::kConnecting:
                    ReportStatus("连接服务器: %s...", ant->GetHostName().c_str());
                    break;
                case CDownAnt::kConnected:
                    ReportStatus("连接服务器成功!");
                    break;
                case CDownAnt::kRedirected:
                    ReportStatus("文件重新定位");
                    break;
                case CDownAnt::kSizeQueried:
                    OnSizeKnown(ant);
                    break;
                case CDownAnt::kData:
                    OnData(ant);
                    break;
                default:
                    break;
            }
            break;
        case CDownAnt::kClassOver:
            DownAntTrace(0, 1, "Ant Over:%d", 0);
            OnAntWorkOver();
            ReportStatus("下载结束");
            // Set after the copy, the state and the status text, so all of them are in place when
            // the owner wakes.
            m_doneEvent.Set();
            break;
        case CDownAnt::kClassFailed:
            OnAntWorkFailed();
            ReportStatus("下载失败");
            m_doneEvent.Set();
            break;
        default:
            break;
    }
}

// Runs on the owner's thread from Start and Begin and on the pool's thread from the ant's events,
// so the client callback can arrive on either.
void CDownManager::SetState(int state) {
    m_state = state;
    m_class = ClassOfState(state);
    Report(kClientStateChanged, m_class, state);
}

void CDownManager::OnSizeKnown(CDownAnt* ant) {
    m_total = ant->GetFileSize();
    m_partCount = 1;
    // Zero point for the speed worked out in OnData; time spent on lookup and connecting is left
    // out.
    m_startTick = plat::GetTickCount();
    DownAntTrace(0, 0, "BeginTickCount: %d", static_cast<int>(m_startTick));
    Report(kClientSizeKnown, static_cast<int32_t>(m_total), m_partCount);
}

void CDownManager::OnData(CDownAnt* ant) {
    const int64_t received = ant->GetBytesReceived();
    if (received == 0) {
        ReportStatus("开始下载文件");
    }
    // One block per data event (the one before the first read included), held at the announced
    // total: 0 throughout when no total was announced.
    m_done = std::min<int64_t>(m_done.load() + CDownAnt::kBlockSize, m_total.load());
    // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFF00 to 0x100 is 512
    // ms.
    const uint32_t elapsed = plat::GetTickCount() - m_startTick;
    // Average bytes per second since the size was known: 409600 bytes in 2000 ms give 204800. A
    // zero interval must not reach the division.
    m_speed = elapsed == 0 ? 0 : static_cast<int>(m_done * 1000 / elapsed);
    Report(kClientData, 0, static_cast<int32_t>(received));
}

void CDownManager::OnAntWorkOver() {
    DownAntTrace(0, 1, "OnAntWorkOver[%d] [%d,%d)", 0, 0, 0);
    // The copy is written beside the destination and renamed over it only when complete.
    const bool placed = plat::CopyFile(m_partPath, m_destination, false);
    // The part is removed whether or not the copy succeeded, so state 7 leaves none behind.
    plat::DeleteFile(m_partPath);
    ForgetWorker();
    SetState(placed ? kDone : kCopyFailed);
}

void CDownManager::OnAntWorkFailed() {
    DownAntTrace(0, 1, "OnAntWorkFailed[%d] [%d,%d)", 0, 0, 0);
    // A failed try leaves no file at the destination: an older one could pass for the new one.
    plat::DeleteFile(m_destination);
    ForgetWorker();
    SetState(kFailed);
}

void CDownManager::ForgetWorker() {
    // Called from the ant's last notification, before the pool deletes the ant; from here on Stop
    // finds nothing to stop.
    plat::Lock lock(m_workerLock);
    m_worker = nullptr;
}

void CDownManager::Report(int kind, intptr_t first, intptr_t second) {
    if (m_callback != nullptr) {
        m_callback(m_client, kind, first, second);
    }
}

void CDownManager::ReportStatus(const char* format, ...) {
    char text[CDownAnt::kMaxText + 1];
    va_list args;
    va_start(args, format);
    // A long host name is cut so that the whole text stays within 259 bytes.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Report(kClientStatus, 0, reinterpret_cast<intptr_t>(text));
}

}  // namespace DOWNANT
