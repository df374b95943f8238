#pragma once
// Progress messages of the patch engine to its owner window. All are sent (synchronously) from the
// worker thread that runs the engine; texts and records passed by pointer belong to the engine and
// are valid only during the call. The parameters are given per message.
#include "platform/ui/Messages.h"

// Steps of the phase that starts, then the new, update and delete counts. Receivers read only
// `steps`; in the copy phase only `steps` carries meaning.
struct PatchPhaseCounts {
    int steps;
    int newCount;
    int updateCount;
    int deleteCount;
};

enum : plat::UINT {
    WM_PATCH_UPDATE_START = 0x4507,      // 0, 0: an update begins
    WM_PATCH_UPDATE_FAILED = 0x4508,     // 0, PatchUserResult: just before a failure return
    WM_PATCH_PHASE_TOTALS = 0x4509,      // 0, const PatchPhaseCounts*: unzip and copy phases start
    WM_PATCH_UNZIP = 0x450A,             // 0 or 1-based package index, package count (or 0)
    WM_PATCH_ANALYSE_PROGRESS = 0x450C,  // package count or 1-based file index, file count
    WM_PATCH_COPY_PROGRESS = 0x450D,     // 0 or 1-based file index, file count
    WM_PATCH_STEP = 0x450E,              // 0, 1-based step within the current phase
    WM_PATCH_FILE_NAME = 0x450F,         // 0, const char*: package name or file path
    WM_PATCH_ANALYSE_START = 0x4510,     // 0, 0: after the last package was unzipped
    WM_PATCH_COPY_START = 0x4511,        // 0, 0: after every file was analysed
    WM_PATCH_CLEANUP = 0x4512,           // 1, 0: before the work folder is removed
    WM_PATCH_UPDATE_DONE = 0x4513,       // 0, 0: the update succeeded
    WM_PATCH_INSTALL_START = 0x4514,     // 0, 0: an install begins
    WM_PATCH_INSTALL_TOTALS = 0x4515,    // 0, const PatchPhaseCounts* {packages, packages, 0, 0}
    WM_PATCH_INSTALL_UNZIP = 0x4516,     // 0, 0: before unzipping
    WM_PATCH_INSTALL_PACKAGE = 0x4517,   // 0, const char*: the package name
    WM_PATCH_INSTALL_STEP = 0x4518,      // 0, 1-based package index
    WM_PATCH_INSTALL_MISSING = 0x4519,   // 0, 2: a package (or the description) is missing
    WM_PATCH_INSTALL_FAILED = 0x451A,    // 0, 8: a package could not be unzipped
    WM_PATCH_INSTALL_DONE = 0x451B,      // 0, 0: every package was unpacked
    WM_PATCH_INSTALL_PROGRESS = 0x451C,  // 0 or 1-based package index, package count
};
