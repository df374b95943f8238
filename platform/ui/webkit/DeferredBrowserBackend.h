#pragma once
// Internal to plat_ui_webkit: the backend installed until the real one has been loaded. It keeps
// the layer's calls, in order, and hands them to the real backend once that arrives; when the
// browser cannot start after all, it drops them (the pages stay empty windows). Every page opened
// until then asks for the real backend.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/BrowserBackend.h"

namespace plat::webkit {

class DeferredBrowserBackend : public BrowserBackend {
public:
    // Called with the top-level window of each page opened before the real backend arrives (under
    // the backend's lock: it may only queue work).
    using Request = std::function<void(DeferredBrowserBackend& backend, HWND topLevel)>;
    explicit DeferredBrowserBackend(Request request) : request_(std::move(request)) {}

    void Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) override;
    void Load(HWND page, const std::string& utf8Url) override;
    void Place(HWND page, const PagePlacement& placement) override;
    void Close(HWND page) override;

    // Any thread, once: the real backend (nullptr when the browser did not start).
    void Arrive(std::unique_ptr<BrowserBackend> real);

private:
    void Forward(std::function<void(BrowserBackend&)> call);

    const Request request_;
    std::mutex mutex_;
    bool arrived_ = false;                                    // guarded by `mutex_`
    std::unique_ptr<BrowserBackend> real_;                    // guarded by `mutex_`
    std::vector<std::function<void(BrowserBackend&)>> kept_;  // guarded by `mutex_`
};

}  // namespace plat::webkit
