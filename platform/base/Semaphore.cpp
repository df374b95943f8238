/*
 * A counting semaphore built on Waitable: Release raises the count under the wait lock and then
 * wakes waiters, while the two Locked hooks test and lower it.
 */
#include "platform/base/LastError.h"
#include "platform/base/Sync.h"

namespace plat {

struct Semaphore::Impl {
    int32_t count;  // guarded by the wait lock
    const int32_t maximum;
};

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : impl_(new Impl{initialCount, maximumCount}) {}
Semaphore::~Semaphore() = default;

bool Semaphore::Release(int32_t count) {
    {
        auto lock = LockWaitState();
        // Subtracting avoids overflow: with maximum 5 and count 3, releasing 3 exceeds 2 and
        // changes nothing.
        if (count <= 0 || count > impl_->maximum - impl_->count) {
            SetLastError(kErrorTooManyPosts);
            return false;
        }
        impl_->count += count;
    }
    WakeWaiters();
    return true;
}

WaitResult Semaphore::Wait(uint32_t milliseconds) {
    return Waitable::Wait(milliseconds);
}

bool Semaphore::IsSignalledLocked() const {
    return impl_->count > 0;
}

void Semaphore::ConsumeSignalLocked() {
    --impl_->count;
}

}  // namespace plat
