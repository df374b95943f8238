// Pages as layer child windows. The page's procedure tells the backend of moves, shows, hides and
// the window's end, and hands the backend's events to the page's handler. Events wait in the
// page's record; the window gets one posted wake-up per batch, so an event never holds memory that
// a dropped post would lose.
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Text.h"
#include "platform/ui/BrowserBackend.h"

namespace plat {
namespace {

// Private to the page class: events wait in the page's record.
constexpr UINT kPageEventsPending = WM_USER + 0x100;

struct PageRecord {
    PageHandler handler;
    std::mutex mutex;
    std::deque<PageEvent> pending;  // guarded by `mutex`
    bool closedReported = false;    // page thread only
};

// The browser's thread may still report while the process ends, so this state is never destroyed.
struct Pages {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<PageRecord>> records;  // guarded by `mutex`
    std::unique_ptr<BrowserBackend> backend;              // guarded by `mutex`
    // Threads that looked the backend up just before it was replaced may still call it.
    std::vector<std::unique_ptr<BrowserBackend>> retired;  // guarded by `mutex`
};

Pages& P() {
    static Pages* pages = new Pages();
    return *pages;
}

std::shared_ptr<PageRecord> FindPage(HWND page) {
    std::lock_guard<std::mutex> guard(P().mutex);
    auto it = P().records.find(page);
    return it == P().records.end() ? nullptr : it->second;
}

// `selfVisible` stands in for the page's own state while WM_SHOWWINDOW announces a change.
PagePlacement PlacementOf(HWND page, std::optional<bool> selfVisible = std::nullopt) {
    PagePlacement placement;
    placement.topLevel = GetTopLevel(page);
    Rect window = GetWindowRect(page);
    Rect top = GetWindowRect(placement.topLevel);
    placement.rect =
        Rect{window.left - top.left, window.top - top.top, window.right - top.left, window.bottom - top.top};
    placement.visible = selfVisible.value_or(HasVisibleStyle(page));
    for (HWND up = GetParent(page); up != nullptr && up != placement.topLevel; up = GetParent(up)) {
        placement.visible = placement.visible && HasVisibleStyle(up);
    }
    return placement;
}

void ReportClosed(HWND page, PageRecord& record) {
    if (record.closedReported) {
        return;
    }
    record.closedReported = true;
    PageEvent closed;
    closed.kind = PageEvent::Kind::Closed;
    record.handler(page, closed);
}

void DeliverPending(HWND page) {
    std::shared_ptr<PageRecord> record = FindPage(page);  // kept while handlers run
    if (!record) {
        return;
    }
    std::deque<PageEvent> events;
    {
        std::lock_guard<std::mutex> guard(record->mutex);
        events.swap(record->pending);
    }
    for (const PageEvent& event : events) {
        if (!IsWindow(page) || record->closedReported) {
            return;
        }
        if (event.kind == PageEvent::Kind::Closed && !event.popup) {
            // The view went by itself: the page window follows it.
            ReportClosed(page, *record);
            DestroyWindow(page);
            return;
        }
        record->handler(page, event);
    }
}

LRESULT PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPageEventsPending:
            DeliverPending(page);
            return 0;
        case WM_SHOWWINDOW:
        case WM_MOVE:
        case WM_SIZE:
            if (BrowserBackend* backend = CurrentBrowserBackend()) {
                backend->Place(page,
                               message == WM_SHOWWINDOW ? PlacementOf(page, wParam != 0) : PlacementOf(page));
            }
            return 0;
        case WM_DESTROY:
            if (BrowserBackend* backend = CurrentBrowserBackend()) {
                backend->Close(page);
            }
            if (std::shared_ptr<PageRecord> record = FindPage(page)) {
                ReportClosed(page, *record);
            }
            return 0;
        case WM_NCDESTROY: {
            std::lock_guard<std::mutex> guard(P().mutex);
            P().records.erase(page);
            return 0;
        }
    }
    return DefWindowProc(page, message, wParam, lParam);
}

}  // namespace

bool IsPageUrl(const std::string& utf8Url) {
    size_t colon = utf8Url.find("://");
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = ToLowerAscii(utf8Url.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "file";
}

HWND OpenPage(HWND parent, const Rect& rect, const std::string& utf8Url, PageHandler handler) {
    if (!IsPageUrl(utf8Url) || !IsWindow(parent)) {
        return nullptr;
    }
    WindowSpec spec;
    spec.className = kPageClass;
    spec.parent = parent;
    spec.rect = rect;
    spec.style = WS_CHILD;
    HWND page = CreateWindow(spec, PageProc);
    if (page == nullptr) {
        return nullptr;
    }
    auto record = std::make_shared<PageRecord>();
    record->handler = std::move(handler);
    {
        std::lock_guard<std::mutex> guard(P().mutex);
        // Pages of threads that ended were destroyed without messages.
        std::erase_if(P().records, [](const auto& entry) { return !IsWindow(entry.first); });
        P().records[page] = record;
    }
    if (BrowserBackend* backend = CurrentBrowserBackend()) {
        backend->Open(page, PlacementOf(page), utf8Url);
    }
    return page;
}

bool LoadPage(HWND page, const std::string& utf8Url) {
    if (!IsPage(page) || !IsPageUrl(utf8Url)) {
        return false;
    }
    if (BrowserBackend* backend = CurrentBrowserBackend()) {
        backend->Load(page, utf8Url);
    }
    return true;
}

bool IsPage(HWND hwnd) {
    return FindPage(hwnd) != nullptr && IsWindow(hwnd);
}

bool PostPageEvent(HWND page, PageEvent event) {
    std::shared_ptr<PageRecord> record = FindPage(page);
    if (!record) {
        return false;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(record->mutex);
        record->pending.push_back(std::move(event));
        wake = record->pending.size() == 1;
    }
    return !wake || PostMessage(page, kPageEventsPending, 0, 0);
}

void InstallBrowserBackend(std::unique_ptr<BrowserBackend> backend) {
    std::lock_guard<std::mutex> guard(P().mutex);
    if (P().backend) {
        P().retired.push_back(std::move(P().backend));
    }
    P().backend = std::move(backend);
}

BrowserBackend* CurrentBrowserBackend() {
    std::lock_guard<std::mutex> guard(P().mutex);
    return P().backend.get();
}

}  // namespace plat
