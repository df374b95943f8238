#include "launcher/pages/CWQWebClient.h"

#include <atomic>
#include <cstring>

#include "engine/core/Log.h"
#include "platform/base/Clock.h"
#include "platform/base/LogThrottle.h"
#include "platform/base/Text.h"

namespace {

// A new zero-terminated array of exactly the text's length plus one.
char* NewText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Page messages posted to the main window and not yet handled there, of every page.
std::atomic<int> g_waitingMessages{0};
// The pages' thread only.
plat::LogThrottle g_dropped;

}  // namespace

void PageMessageHandled() {
    // Never below zero: a message the client did not count (posted by someone else) frees nothing.
    int waiting = g_waitingMessages.load();
    while (waiting > 0 && !g_waitingMessages.compare_exchange_weak(waiting, waiting - 1)) {
    }
}

std::shared_ptr<CWQWebClient> CWQWebClient::Create() {
    return std::shared_ptr<CWQWebClient>(new CWQWebClient());
}

void CWQWebClient::SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

void CWQWebClient::OpenPage(const std::wstring& url, plat::HWND parent) {
    parent_ = parent;
    std::shared_ptr<CWQWebClient> self = shared_from_this();
    // A page that cannot open stays an empty area, as one whose browser never comes.
    (void)plat::OpenPage(
        parent, plat::Rect{x_, y_, x_ + width_, y_ + height_}, plat::WideToUtf8(url),
        [self](plat::HWND page, const plat::PageEvent& event) { self->OnPageEvent(page, event); });
}

void CWQWebClient::OnPageEvent(plat::HWND page, const plat::PageEvent& event) {
    switch (event.kind) {
        case plat::PageEvent::Kind::Created:
            OnAfterCreated(page);
            break;
        case plat::PageEvent::Kind::LoadEnd:
            OnLoadEnd(event.httpStatus);
            break;
        case plat::PageEvent::Kind::Message:
            OnProcessMessageReceived(event.name, event.text);
            break;
        case plat::PageEvent::Kind::Closed:
            OnBeforeClose();
            break;
    }
}

plat::HWND CWQWebClient::GetBrowserWindow() const {
    return browser_;
}

void CWQWebClient::ResizeBrowser() {
    plat::MoveWindow(browser_, plat::Rect{x_, y_, x_ + width_, y_ + height_}, true);
}

void CWQWebClient::OnAfterCreated(plat::HWND browser) {
    if (browser_ != nullptr) {
        return;
    }
    browser_ = browser;
    ResizeBrowser();
    plat::ShowWindow(browser_, plat::SW_HIDE);
}

void CWQWebClient::OnLoadEnd(int /*httpStatusCode*/) {
    // Any load and any status shows the page: an error page is better than a hole.
    if (browser_ != nullptr) {
        plat::ShowWindow(browser_, plat::SW_SHOW);
    }
}

void CWQWebClient::OnBeforeClose() {
    // Whichever view closed, the page or a pop-up, the client lets go of its page. Nothing more:
    // a closing page must not end the launcher's thread.
    browser_ = nullptr;
}

bool CWQWebClient::OnProcessMessageReceived(const std::string& name,
                                            const std::optional<std::string>& argument) {
    if (parent_ == nullptr) {
        return true;
    }
    if (g_waitingMessages.fetch_add(1) >= kMaxWaitingPageMessages) {
        g_waitingMessages.fetch_sub(1);
        if (const uint32_t count = g_dropped.Pass(plat::GetTickCount())) {
            WriteLog("FILE=%s,LINE=%d ,page messages dropped: %d wait for the window already%s", __FILE__,
                     __LINE__, kMaxWaitingPageMessages, plat::LogThrottle::Times(count).c_str());
        }
        return true;
    }
    char* nameText = NewText(name);
    char* argumentText = NewText(argument.value_or(std::string()));
    if (!plat::PostMessage(parent_, WM_WEBVIEW_MESSAGE, reinterpret_cast<plat::WPARAM>(nameText),
                           reinterpret_cast<plat::LPARAM>(argumentText))) {
        delete[] nameText;
        delete[] argumentText;
        g_waitingMessages.fetch_sub(1);
    }
    return true;
}
