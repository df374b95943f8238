/*
 * Keeps a log of the calls made on it and a view for each opened page, both guarded by one mutex.
 * Open, Load, Place and Close write to the log and the view; EndLoad, SendPageMessage and
 * CloseView play the browser's part by posting a PageEvent to the page. Calls and ViewOf return
 * copies, which later calls leave unchanged.
 */
#include "platform/ui/FakeBrowserBackend.h"

namespace plat {

// The caller must hold mutex_ and drop the pointer before releasing it, since a later Open can
// reallocate views_.
FakeBrowserBackend::View* FakeBrowserBackend::FindLocked(HWND page) {
    for (auto& [hwnd, view] : views_) {
        if (hwnd == page) {
            return &view;
        }
    }
    return nullptr;
}

void FakeBrowserBackend::Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        calls_.push_back(Call{Call::Kind::Open, page, utf8Url, placement});
        views_.emplace_back(page, View{utf8Url, placement, false});
    }
    // Posted once the lock is released, so mutex_ is not held inside PostPageEvent.
    PostPageEvent(page, PageEvent{});
}

void FakeBrowserBackend::Load(HWND page, const std::string& utf8Url) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Logged even for a page that was never opened; in that case no view is made.
    calls_.push_back(Call{Call::Kind::Load, page, utf8Url, {}});
    if (View* view = FindLocked(page)) {
        view->url = utf8Url;
    }
}

void FakeBrowserBackend::Place(HWND page, const PagePlacement& placement) {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back(Call{Call::Kind::Place, page, {}, placement});
    if (View* view = FindLocked(page)) {
        view->placement = placement;
    }
}

void FakeBrowserBackend::Close(HWND page) {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back(Call{Call::Kind::Close, page, {}, {}});
    if (View* view = FindLocked(page)) {
        // The view is marked, not removed, so ViewOf still gives its last URL and placement.
        view->closed = true;
    }
}

std::vector<FakeBrowserBackend::Call> FakeBrowserBackend::Calls() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
}

std::optional<FakeBrowserBackend::View> FakeBrowserBackend::ViewOf(HWND page) const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [hwnd, view] : views_) {
        if (hwnd == page) {
            return view;
        }
    }
    return std::nullopt;
}

bool FakeBrowserBackend::EndLoad(HWND page, int httpStatus, bool popup) {
    PageEvent event;
    event.kind = PageEvent::Kind::LoadEnd;
    event.popup = popup;
    event.httpStatus = httpStatus;
    return PostPageEvent(page, std::move(event));
}

bool FakeBrowserBackend::SendPageMessage(HWND page, const std::string& name, std::optional<std::string> text,
                                         bool popup) {
    PageEvent event;
    event.kind = PageEvent::Kind::Message;
    event.popup = popup;
    event.name = name;
    event.text = std::move(text);
    return PostPageEvent(page, std::move(event));
}

bool FakeBrowserBackend::CloseView(HWND page, bool popup) {
    // views_ has no entry for a pop-up, so closing one leaves the page's own view open and only
    // posts the event.
    if (!popup) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (View* view = FindLocked(page)) {
            view->closed = true;
        }
    }
    PageEvent event;
    event.kind = PageEvent::Kind::Closed;
    event.popup = popup;
    return PostPageEvent(page, std::move(event));
}

}  // namespace plat
