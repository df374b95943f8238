#pragma once
// Internal to plat_ui_webkit: the browser backend on WebKitGTK. Every WebKit call happens on the
// display host's GTK thread; the layer's calls only queue work for it, and what the views report
// goes back with PostPageEvent. A page's view is placed in the overlay of its top-level window
// once that window has been shown and drawn, and loads from then on.
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/LogThrottle.h"
#include "platform/ui/BrowserBackend.h"

namespace plat::webkit {

class WebKitBrowserBackend : public BrowserBackend {
public:
    // Takes a reference to each (GTK thread). Downloads are cancelled as they start, responses a
    // view cannot show are not taken, a page has at most one pop-up at a time, and a pop-up of an
    // address that is not a web page (file:, data:, javascript:, ...) is refused before it has a
    // window; each kind of refusal goes to `log` at most once a minute (LogThrottle).
    WebKitBrowserBackend(WebKitWebContext* context, WebKitSettings* settings,
                         std::function<void(const std::string&)> log = {});
    ~WebKitBrowserBackend() override;

    void Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) override;
    void Load(HWND page, const std::string& utf8Url) override;
    void Place(HWND page, const PagePlacement& placement) override;
    void Close(HWND page) override;

private:
    // One page and the pop-ups it opened; GTK thread only.
    struct Views {
        HWND page = nullptr;
        PagePlacement placement;
        std::string url;
        WebKitWebView* view = nullptr;  // a reference of ours, once placed in the overlay
        std::vector<GtkWidget*> popupWindows;
        WebKitWebView* popup = nullptr;  // the page's one pop-up while it exists (no reference)
    };

    Views* Find(HWND page);
    void Attach(HWND page, GtkOverlay* overlay);
    void ApplyPlacement(const Views& views);
    void Destroy(Views& views);
    // A view of the page (popup false) or one of its pop-ups, with the signals that report it.
    WebKitWebView* NewView(HWND page, bool popup, WebKitWebView* opener);
    void ShowPopup(HWND page, WebKitWebView* popup);
    // The pop-up of `address` a page's script asks for; nullptr refuses it.
    WebKitWebView* NewPopup(WebKitWebView* opener, const std::string& address);
    // Writes the line, with how many refusals it stands for, when its throttle lets it pass.
    void Log(LogThrottle& throttle, const std::string& line) const;

    WebKitWebContext* const context_;
    WebKitSettings* const settings_;
    const std::function<void(const std::string&)> log_;
    std::map<HWND, std::unique_ptr<Views>> pages_;  // GTK thread only
    // One throttle of log lines per kind of refusal; GTK thread only.
    LogThrottle downloads_;
    LogThrottle responses_;
    LogThrottle secondPopups_;
    LogThrottle otherAddressPopups_;
};

}  // namespace plat::webkit
