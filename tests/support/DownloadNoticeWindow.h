#pragma once
// The notify window of the download jobs' tests: a message-only window on the calling thread that
// keeps every WM_DOWNLOAD_STATE and WM_DOWNLOAD_PROGRESS, with the job's state and progress read
// at the moment of the send. Made, used and destroyed on the test thread; sends from other
// threads are kept while that thread pumps (the jobs' Wait does).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/AutoDownload.h"
#include "platform/ui/Window.h"

namespace velmora::test {

struct DownloadNotice {
    plat::UINT message;
    plat::WPARAM wParam;
    uint32_t state;
    bool progressKnown;
    int64_t total;
    int64_t done;
};

class DownloadNoticeWindow {
public:
    DownloadNoticeWindow();
    ~DownloadNoticeWindow();
    DownloadNoticeWindow(const DownloadNoticeWindow&) = delete;
    DownloadNoticeWindow& operator=(const DownloadNoticeWindow&) = delete;

    // Null when the window could not be made.
    plat::HWND Handle() const { return window_; }
    // The states of the WM_DOWNLOAD_STATE notices, in arrival order.
    std::vector<uint32_t> States() const;
    // The WM_DOWNLOAD_PROGRESS notices, in arrival order.
    std::vector<DownloadNotice> Progress() const;

    // Every notice in arrival order; the test may clear it between tries.
    std::vector<DownloadNotice> notices;
    // Runs inside the handler after the notice is kept (the sender still waits).
    std::function<void(CAutoDownload&, const DownloadNotice&)> onNotice;

private:
    plat::HWND window_ = nullptr;
};

}  // namespace velmora::test
