#pragma once
// The main window of a benchmark that runs a procedure: message-only, answering the procedure's
// messages, and noting whether one awaited message arrived. Made and used on one thread.
#include "platform/ui/Window.h"

namespace velmora::bench {

// Sets *seen when `awaited` arrives; the window lives until DestroyWindow or the process ends.
plat::HWND MakeWatchingMainWindow(plat::UINT awaited, bool* seen);

}  // namespace velmora::bench
