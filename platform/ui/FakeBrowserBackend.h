#pragma once
// A browser backend without a browser, for headless runs and tests: it records every call and
// keeps each page's view as the calls left it; a test stands in for the browser by ending loads,
// sending page messages and closing views, which reach the pages as the real backend's events
// do (posted to the page's thread). Views are created at once: Open posts Created.
// Thread-safe.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BrowserBackend.h"

namespace plat {

class FakeBrowserBackend : public BrowserBackend {
public:
    struct Call {
        enum class Kind { Open, Load, Place, Close };
        Kind kind = Kind::Open;
        HWND page = nullptr;
        std::string url;          // Open and Load
        PagePlacement placement;  // Open and Place
    };
    struct View {
        std::string url;
        PagePlacement placement;
        bool closed = false;
    };

    void Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) override;
    void Load(HWND page, const std::string& utf8Url) override;
    void Place(HWND page, const PagePlacement& placement) override;
    void Close(HWND page) override;

    std::vector<Call> Calls() const;
    // The page's view; nullopt when the backend never opened it.
    std::optional<View> ViewOf(HWND page) const;

    // What a browser would report; false when the page is gone.
    bool EndLoad(HWND page, int httpStatus = 200, bool popup = false);
    bool SendPageMessage(HWND page, const std::string& name, std::optional<std::string> text,
                         bool popup = false);
    // The page's script closed its view (or a pop-up's).
    bool CloseView(HWND page, bool popup = false);

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<std::pair<HWND, View>> views_;
    View* FindLocked(HWND page);
};

}  // namespace plat
