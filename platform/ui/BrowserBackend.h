#pragma once
// What shows pages (BrowserHost.h): one backend per process, installed at start-up. The WebKitGTK
// backend lives in plat_ui_webkit; FakeBrowserBackend.h records calls for headless runs and tests.
// The layer calls a backend on the page's thread, which it must not hold up: a backend queues the
// work for its own thread and returns. What the backend learns it hands to PostPageEvent, from any
// thread; that call only queues and posts.
#include <memory>
#include <string>

#include "platform/ui/BrowserHost.h"

namespace plat {

// Where a page's view belongs: in the top-level window's pixels, shown or not (the page window
// and its parents below the top-level window; a hidden top-level window hides all of its views).
struct PagePlacement {
    HWND topLevel = nullptr;
    Rect rect;
    bool visible = false;
};

class BrowserBackend {
public:
    virtual ~BrowserBackend() = default;
    // A new page: make its view (hidden, at the placement) and load the URL into it; post Created
    // once the view exists.
    virtual void Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) = 0;
    virtual void Load(HWND page, const std::string& utf8Url) = 0;
    // The page window moved, was sized, shown or hidden.
    virtual void Place(HWND page, const PagePlacement& placement) = 0;
    // The page window is being destroyed: remove the view and its pop-ups; post nothing more.
    virtual void Close(HWND page) = 0;
};

// Installs the backend (nullptr removes it); pages opened before keep no view.
void InstallBrowserBackend(std::unique_ptr<BrowserBackend> backend);
BrowserBackend* CurrentBrowserBackend();

// Hands an event to the page's thread (any thread). False when the page no longer exists.
bool PostPageEvent(HWND page, PageEvent event);

}  // namespace plat
