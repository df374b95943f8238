#pragma once
// The removal worker: finds the installation through its uninstall entry, refuses while any of
// it runs, then deletes the entry, the shortcuts, every file and, deepest first, every folder of
// the install folder. It talks to the window only by posting the messages below, and shows its
// refusals itself in a modal box owned by the window (on the worker's thread).
#include <cstdint>
#include <string>

#include "platform/ui/Window.h"

// wParam: the page, 0 confirm, 1 progress, 2 finished; lParam 0. Posted; the window shows the page.
inline constexpr plat::UINT WM_UNINSTALL_PAGE = plat::WM_USER + 1;
// wParam 1, lParam 1 (unused). Posted by the window to itself: start a worker unless one runs.
inline constexpr plat::UINT WM_UNINSTALL_START = plat::WM_USER + 101;
// wParam: files handled so far (100 at the end); lParam: the number of files (100 at the end).
// Posted; the window sets its bar's range to lParam, then its position to wParam.
inline constexpr plat::UINT WM_UNINSTALL_PROGRESS = plat::WM_USER + 102;

// Shows `text` modally over `owner` and returns when the user has closed it.
using ShowMessageFunction = void (*)(const std::wstring& text, plat::HWND owner);

// The machine lock (platform/base/MachineLock.h) a removal holds from its start to its end.
inline constexpr const char* kUninstallLockName = "uninstall.lock";

// The whole removal; true when the deletion pass ran (whatever it could not delete), false when
// it stopped before changing anything. One removal at a time: one that finds another uninstaller
// at work, at any step of it, says so and asks its window to close (WM_CLOSE); one that cannot
// keep other uninstallers out, or cannot read or delete the entry, says why and removes nothing.
bool RunUninstall(plat::HWND window, ShowMessageFunction showMessage);

// The worker thread's body: RunUninstall, then the finished page (2) after a pass, the confirm
// page (0) after a refusal. Returns 0.
uint32_t UninstallThreadProc(plat::HWND window, ShowMessageFunction showMessage);
