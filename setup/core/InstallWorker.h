#pragma once
// The install worker: writes every file of the table below the install folder, reports a
// percentage to the window before each file, and after the last one sends the success event,
// writes the uninstall entry, creates the shortcuts, starts the launcher and asks the window to
// end. A failure stops it at that file (earlier files stay) with the failure events and nothing
// of the final steps; the window stays open and is told by WM_INSTALL_FAILED. A launcher that does
// not start is told the same way.
// The install folder is opened (and made) once at the start, and every file is written through
// that open folder: a folder swapped for a link meanwhile gets nothing through the link, and an
// install folder or launcher folder whose path no longer leads to the folder written to fails
// before the uninstall entry (FinishInstall.h). One installer at a time writes a folder: it holds
// the folder's lock from before it judges what the folder holds (InstallFolderContents.h: nothing
// is written into a folder of the user's own) until its launcher started, and first removes the
// part files that installers killed in the middle of a file left behind. A second one is told that
// another setup is installing there.
//
// The worker runs on a thread of its own. It reaches the window only by the synchronous
// WM_INSTALL_PROGRESS and by posting the end request; it reads the job's folder and records,
// which nothing changes while it runs. The window sets `ending` when it closes on its own: the
// worker then stops before its next file and runs none of the final steps.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "setup/core/InstallFailure.h"
#include "setup/core/InstallFileTable.h"

// Sent by the worker to the window: wParam the percentage 0 to 100, lParam 0.
inline constexpr plat::UINT WM_INSTALL_PROGRESS = 20000;
// Posted by the worker to the window when the install stopped at a failure (wParam and lParam 0);
// the job's `failure` then tells the user what happened.
inline constexpr plat::UINT WM_INSTALL_FAILED = 20001;

struct InstallJob {
    plat::HWND window = nullptr;  // gets WM_INSTALL_PROGRESS, and WM_COMMAND IDCANCEL at the end
    std::wstring installFolder;
    std::vector<InstallFileRecord> records;  // filled by the worker from the table
    ResourceFinder find = plat::FindResource;
    std::atomic<bool> ending{false};
    InstallFailure failure;  // set before WM_INSTALL_FAILED: the reason and the file
};

// 1 after a complete install, 0 after a failure or when the window ended first.
uint32_t InstallThreadProc(InstallJob& job);

// The percentage sent before file `index` (1-based) of `count`: index / count × 100, truncated.
int InstallPercentage(size_t index, size_t count);
