/*
 * Turns the job messages sent to a message-only window into records: the handler takes the job
 * from lParam, asks it for its state and progress, appends the result to `notices` and then calls
 * `onNotice`. States and Progress filter that one list by message, so clearing it empties both.
 */
#include "tests/support/DownloadNoticeWindow.h"

namespace velmora::test {

DownloadNoticeWindow::DownloadNoticeWindow() {
    plat::WindowSpec spec;
    spec.className = "DOWNLOAD_NOTICE_WINDOW";
    spec.messageOnly = true;
    window_ = plat::CreateWindow(
        spec,
        [this](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
            if (message != WM_DOWNLOAD_STATE && message != WM_DOWNLOAD_PROGRESS) {
                return 0;
            }
            // The cast is unchecked: a sender of either message must pass its job's address in
            // lParam, and the job must still be alive.
            auto* job = reinterpret_cast<CAutoDownload*>(lParam);
            DownloadNotice notice{message, wParam, job->GetState(), false, 0, 0};
            notice.progressKnown = job->GetProgress(&notice.total, &notice.done);
            notices.push_back(notice);
            // The notice is already in the list, so a callback that calls States or Progress finds
            // it there.
            if (onNotice) {
                onNotice(*job, notice);
            }
            return 0;
        });
}

DownloadNoticeWindow::~DownloadNoticeWindow() {
    if (window_ != nullptr) {
        plat::DestroyWindow(window_);
    }
}

std::vector<uint32_t> DownloadNoticeWindow::States() const {
    std::vector<uint32_t> states;
    for (const DownloadNotice& notice : notices) {
        if (notice.message == WM_DOWNLOAD_STATE) {
            states.push_back(notice.state);
        }
    }
    return states;
}

std::vector<DownloadNotice> DownloadNoticeWindow::Progress() const {
    std::vector<DownloadNotice> progress;
    for (const DownloadNotice& notice : notices) {
        if (notice.message == WM_DOWNLOAD_PROGRESS) {
            progress.push_back(notice);
        }
    }
    return progress;
}

}  // namespace velmora::test
