#include <mutex>
#include <vector>

#include "platform/ui/DisplayHost.h"

namespace plat {
namespace {

// The host's own thread may still be at work while the process ends, so none of this is ever
// destroyed.
std::mutex& g_mutex = *new std::mutex;
std::unique_ptr<DisplayHost>& g_host = *new std::unique_ptr<DisplayHost>;
// Threads that looked a host up just before it was replaced may still call it, so a replaced host
// stays allocated (a host is installed once or twice per process).
std::vector<std::unique_ptr<DisplayHost>>& g_retired = *new std::vector<std::unique_ptr<DisplayHost>>;

}  // namespace

void InstallDisplayHost(std::unique_ptr<DisplayHost> host) {
    std::unique_ptr<DisplayHost> old;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        old = std::move(g_host);
        g_host = std::move(host);
    }
    if (old) {
        old->Shutdown();
        std::lock_guard<std::mutex> guard(g_mutex);
        g_retired.push_back(std::move(old));
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    if (g_host) {
        DisplayHost* current = g_host.get();
        observer::SetObserver(
            [current](HWND hwnd, observer::Change change) { current->OnWindowChange(hwnd, change); });
    } else {
        observer::SetObserver(nullptr);
    }
}

DisplayHost* CurrentDisplayHost() {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_host.get();
}

Rect GetWorkArea() {
    Rect area;
    if (DisplayHost* host = CurrentDisplayHost(); host != nullptr && host->WorkArea(area)) {
        return area;
    }
    return kScreenWithoutDisplay;
}

}  // namespace plat
