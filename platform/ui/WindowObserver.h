#pragma once
// Internal to platform/ui: how the display host learns of window changes. One observer at a
// time; it is called on the thread that made the change, without any lock of the layer held, and
// must not block on that thread's windows (the display host only queues the change for its own
// thread).
#include <functional>

#include "platform/ui/Messages.h"

namespace plat::observer {

enum class Change {
    Created,
    Shown,
    Hidden,
    Moved,          // position or size
    Painted,        // the window's image has new pixels
    RegionChanged,  // its shape
    Enabled,
    TitleChanged,  // SetWindowText
    IconChanged,   // WM_SETICON
    StyleChanged,  // the extended style (topmost)
    Destroying,
    Destroyed,
};

using Observer = std::function<void(HWND, Change)>;
// nullptr removes the observer.
void SetObserver(Observer observer);
void Notify(HWND hwnd, Change change);

}  // namespace plat::observer
