#pragma once
// The client of one embedded page of the launcher's main window: it opens the page hidden at its
// rectangle, shows it once a load has ended, and forwards every message of the page's script to
// the main window as WM_WEBVIEW_MESSAGE. Made with Create; the page keeps its client alive for as
// long as the page exists, so the main window may hold a plain pointer. Every member runs on the
// thread that opened the page (the page's events arrive through that thread's queue).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "launcher/pages/WebviewMessage.h"
#include "platform/ui/BrowserHost.h"

class CWQWebClient : public std::enable_shared_from_this<CWQWebClient> {
public:
    static std::shared_ptr<CWQWebClient> Create();

    // The page's rectangle in the parent's client pixels; set before OpenPage.
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Opens the page at `url` as a hidden child of `parent`, which receives its messages. Once.
    void OpenPage(const std::wstring& url, plat::HWND parent);
    // The page's window once the browser has made its view; nullptr before and after it closed.
    plat::HWND GetBrowserWindow() const;
    // Moves the page window to the rectangle (only while there is one).
    void ResizeBrowser();

    // What the browser reports, each called by the page's event handler.
    void OnAfterCreated(plat::HWND browser);
    void OnLoadEnd(int httpStatusCode);
    // The page or one of its pop-ups closed.
    void OnBeforeClose();
    // Posts WM_WEBVIEW_MESSAGE to the parent (nothing while no parent is known); always true.
    bool OnProcessMessageReceived(const std::string& name, const std::optional<std::string>& argument);

private:
    CWQWebClient() = default;
    void OnPageEvent(plat::HWND page, const plat::PageEvent& event);

    plat::HWND browser_ = nullptr;
    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    plat::HWND parent_ = nullptr;
};
