/*
 * Fits DOWNANT::CDownManager to the CAutoDownload interface by translating its state numbers and
 * passing its events on as notices. Start hands the manager this object and OnManagerEvent, Run
 * begins the prepared transfer, and Reset closes the manager and puts a new one in its place.
 * State is not cached here: GetState asks the current manager, so notices and getters draw on the
 * same source.
 */
#include "engine/downant/AutoDownload_DownAnt.h"

CAutoDownload_DownAnt::CAutoDownload_DownAnt() : m_manager(new DOWNANT::CDownManager) {}

CAutoDownload_DownAnt::~CAutoDownload_DownAnt() {
    // An exception leaving a destructor would end the process, so one from Close is swallowed and
    // the manager is still deleted.
    try {
        m_manager.load()->Close();
    } catch (...) {
    }
    delete m_manager.exchange(nullptr);
}

DownloadState CAutoDownload_DownAnt::DownloadStateOf(int managerState) {
    using M = DOWNANT::CDownManager;
    switch (managerState) {
        case M::kPrepared:
            return DOWNLOAD_READY;
        case M::kPrepareFailed:
            return DOWNLOAD_START_FAILED;
        case M::kStarted:
        case M::kConnecting:
        case 5:
            return DOWNLOAD_RUNNING;
        case M::kDone:
            return DOWNLOAD_DONE;
        case M::kCopyFailed:
            return DOWNLOAD_COPY_FAILED;
        case M::kFailed:
            return DOWNLOAD_FAILED;
        default:
            return DOWNLOAD_IDLE;
    }
}

DownloadState CAutoDownload_DownAnt::GetState() {
    DOWNANT::CDownManager* manager = m_manager;
    return manager != nullptr ? DownloadStateOf(manager->GetState()) : DOWNLOAD_IDLE;
}

bool CAutoDownload_DownAnt::GetProgress(int64_t* total, int64_t* done) {
    DOWNANT::CDownManager* manager = m_manager;
    // Returning here leaves both outputs untouched, whereas a total of 0 returns false after they
    // have been written.
    if (manager == nullptr || DownloadStateClassOf(GetState()) == DOWNLOAD_CLASS_IDLE) {
        return false;
    }
    *total = manager->GetTotal();
    *done = manager->GetDone();
    return *total != 0;
}

int CAutoDownload_DownAnt::GetSpeed() {
    DOWNANT::CDownManager* manager = m_manager;
    return manager != nullptr ? manager->GetSpeed() : 0;
}

bool CAutoDownload_DownAnt::Start(const char* url, const char* localPath, plat::HWND notifyWindow,
                                  int userValue) {
    // A busy job is refused before m_notify changes, so the running transfer keeps its own window
    // and user value.
    if (IsDownloadBusy(GetState())) {
        return false;
    }
    // The notice data is filled in before the manager gets the callback, since an event may lead
    // straight to NotifyState. Null becomes "" because a std::string cannot be assigned from a
    // null pointer.
    m_notify->url = url != nullptr ? url : "";
    m_notify->localPath = localPath != nullptr ? localPath : "";
    m_notify->notifyWindow = notifyWindow;
    m_notify->userValue = userValue;
    const bool started = m_manager.load()->Start(localPath, url, this, OnManagerEvent);
    NotifyState(GetState());
    return started;
}

void CAutoDownload_DownAnt::Reset() {
    DOWNANT::CDownManager* manager = m_manager;
    try {
        Stop();
        // The engine thread's last notices still read this manager's state.
        manager->Close();
    } catch (...) {
    }
    try {
        // The new manager is built before the exchange, so if its construction throws, m_manager
        // still holds the old one.
        delete m_manager.exchange(new DOWNANT::CDownManager);
    } catch (...) {
    }
    NotifyState(GetState());
}

void CAutoDownload_DownAnt::Run() {
    // Begin reports the running state itself, before the transfer can report anything later.
    if (GetState() == DOWNLOAD_READY) {
        m_manager.load()->Begin();
    }
}

void CAutoDownload_DownAnt::Stop() {
    // The stopped try reports its own end (DOWNLOAD_FAILED); an idle notice now would carry a
    // state that GetState does not report.
    if (IsDownloadBusy(GetState())) {
        m_manager.load()->Stop();
    }
}

bool CAutoDownload_DownAnt::Wait(bool pumpMessages) {
    return m_manager.load()->Wait(pumpMessages);
}

void CAutoDownload_DownAnt::OnManagerEvent(void* job, int kind, intptr_t, intptr_t) {
    // The job pointer is the one Start passed as this. Kinds other than the two below are ignored.
    auto* self = static_cast<CAutoDownload_DownAnt*>(job);
    if (kind == DOWNANT::kClientStateChanged) {
        self->NotifyState(self->GetState());
    } else if (kind == DOWNANT::kClientData) {
        self->NotifyProgress();
    }
}
