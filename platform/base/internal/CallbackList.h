#pragma once
// Inside the layer only: a set of callbacks, each kept under the id Add returns until Removed.
// Any thread may call any member; NotifyAll calls every callback with the list's lock held, so a
// callback must not Add to or Remove from the same list.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace plat::detail {

class CallbackList {
public:
    uint64_t Add(std::function<void()> callback) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint64_t id = nextId_++;
        callbacks_.emplace(id, std::move(callback));
        return id;
    }

    void Remove(uint64_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        callbacks_.erase(id);
    }

    void NotifyAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [id, callback] : callbacks_)
            callback();
    }

private:
    std::mutex mutex_;
    std::map<uint64_t, std::function<void()>> callbacks_;
    uint64_t nextId_ = 1;
};

}  // namespace plat::detail
