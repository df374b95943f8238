/*
 * Holds the one process-wide observer and passes window changes to it; Notify calls through its
 * own shared copy, so replacing the observer during a call does not destroy the running function.
 */
#include "platform/ui/WindowObserver.h"

#include <memory>
#include <mutex>

namespace plat::observer {
namespace {

std::mutex g_mutex;
std::shared_ptr<Observer> g_observer;

}  // namespace

void SetObserver(Observer observer) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_observer = observer ? std::make_shared<Observer>(std::move(observer)) : nullptr;
}

void Notify(HWND hwnd, Change change) {
    std::shared_ptr<Observer> observer;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        observer = g_observer;
    }
    if (observer) {
        (*observer)(hwnd, change);
    }
}

}  // namespace plat::observer
