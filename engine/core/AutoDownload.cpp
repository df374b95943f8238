/*
 * Keeps the job's notify record and turns state changes and progress into window messages that
 * carry the user value and the job's address.
 */
#include "engine/core/AutoDownload.h"

#include "platform/ui/Window.h"

CAutoDownload::CAutoDownload() : m_notify(new DownloadNotifyRecord) {}

CAutoDownload::~CAutoDownload() {
    delete m_notify;
}

void CAutoDownload::NotifyState(DownloadState state) {
    // The exchange stores and compares in one atomic step, so setting the same state twice sends
    // one message. The new state is visible before the window hears of it.
    const uint32_t previous = m_notify->state.exchange(state);
    if (m_notify->notifyWindow != nullptr && previous != state) {
        plat::SendMessage(m_notify->notifyWindow, WM_DOWNLOAD_STATE,
                          static_cast<plat::WPARAM>(m_notify->userValue),
                          reinterpret_cast<plat::LPARAM>(this));
    }
}

void CAutoDownload::NotifyProgress() {
    if (m_notify->notifyWindow != nullptr) {
        plat::SendMessage(m_notify->notifyWindow, WM_DOWNLOAD_PROGRESS,
                          static_cast<plat::WPARAM>(m_notify->userValue),
                          reinterpret_cast<plat::LPARAM>(this));
    }
}
