#include "platform/ui/webkit/DeferredBrowserBackend.h"

namespace plat::webkit {

// A backend's calls only queue work for its own thread, so they are made under the lock: that
// keeps the kept calls and the later ones in one order.
void DeferredBrowserBackend::Forward(std::function<void(BrowserBackend&)> call) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (real_ != nullptr) {
        call(*real_);
    } else if (!arrived_) {
        kept_.push_back(std::move(call));
    }
}

void DeferredBrowserBackend::Arrive(std::unique_ptr<BrowserBackend> real) {
    std::lock_guard<std::mutex> guard(mutex_);
    arrived_ = true;
    real_ = std::move(real);
    if (real_ != nullptr) {
        for (auto& call : kept_) {
            call(*real_);
        }
    }
    kept_.clear();
}

void DeferredBrowserBackend::Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!arrived_) {
            request_(*this, placement.topLevel);
        }
    }
    Forward([page, placement, utf8Url](BrowserBackend& real) { real.Open(page, placement, utf8Url); });
}

void DeferredBrowserBackend::Load(HWND page, const std::string& utf8Url) {
    Forward([page, utf8Url](BrowserBackend& real) { real.Load(page, utf8Url); });
}

void DeferredBrowserBackend::Place(HWND page, const PagePlacement& placement) {
    Forward([page, placement](BrowserBackend& real) { real.Place(page, placement); });
}

void DeferredBrowserBackend::Close(HWND page) {
    Forward([page](BrowserBackend& real) { real.Close(page); });
}

}  // namespace plat::webkit
