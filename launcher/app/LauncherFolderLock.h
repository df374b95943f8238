#pragma once
// One launcher window per launcher folder: the window process holds an exclusive lock on
// "Launch.lock" in the current folder (the launcher folder) for its whole life; the lock goes with
// the process, however it ends. Main thread only.
#include "launcher/app/WorkingCopy.h"

// The folder's lock is held by another process (a window runs from this folder).
bool IsLauncherFolderLocked();
// Takes the folder's lock for the rest of this process's life. A window that is ending after a
// self patch restarted the launcher still holds it for a few seconds: the lock is tried every
// 100 ms, up to 100 more times. False when it stayed held; true also when the lock file cannot be
// made (logged: then no launcher can hold it).
bool HoldLauncherFolderLock(const SleepFunction& sleep);
