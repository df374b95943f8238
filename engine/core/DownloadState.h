#pragma once
// A download job's state and the two notification messages the jobs send to their notify window.
// The high 16 bits of a state give its class: 0 idle or prepared, 1 busy, 2 success, 3 failure.
// Callers test the class, not the value.
#include <cstdint>

#include "platform/ui/Messages.h"

enum DownloadState : uint32_t {
    DOWNLOAD_IDLE = 0,                 // nothing prepared; also after Stop
    DOWNLOAD_READY = 1,                // Start succeeded; Run may follow
    DOWNLOAD_START_FAILED = 2,         // Start failed
    DOWNLOAD_RUNNING = 0x10000,        // transfer in progress
    DOWNLOAD_DONE = 0x20000,           // the file is complete at the local path
    DOWNLOAD_FAILED = 0x30000,         // transport error, abort, or an HTTP status other than 200
    DOWNLOAD_COPY_FAILED = 0x30003,    // the received file could not be put at the local path
    DOWNLOAD_SIZE_MISMATCH = 0x30004,  // the announced length differs from the received size
};

enum DownloadStateClass : uint32_t {
    DOWNLOAD_CLASS_IDLE = 0,
    DOWNLOAD_CLASS_BUSY = 1,
    DOWNLOAD_CLASS_SUCCESS = 2,
    DOWNLOAD_CLASS_FAILURE = 3,
};

inline constexpr uint32_t DownloadStateClassOf(uint32_t state) {
    return state >> 16;
}
inline constexpr bool IsDownloadBusy(uint32_t state) {
    return DownloadStateClassOf(state) == DOWNLOAD_CLASS_BUSY;
}
inline constexpr bool IsDownloadSuccess(uint32_t state) {
    return DownloadStateClassOf(state) == DOWNLOAD_CLASS_SUCCESS;
}

// Sent (synchronously, from the thread that causes them) to the job's notify window.
// wParam: the user value given to Start; lParam: the CAutoDownload* (valid during the call).
// The receiver reads the details back from the job (GetState, GetProgress, GetSpeed).
enum : plat::UINT {
    WM_DOWNLOAD_STATE = 0x3401,     // the state changed to a different value
    WM_DOWNLOAD_PROGRESS = 0x3402,  // a progress report with non-zero counts
};
