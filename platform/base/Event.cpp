/*
 * Implements an event as one flag read and changed under the wait lock; Set releases that lock
 * before waking the waiters.
 */
#include "platform/base/Sync.h"

namespace plat {

struct Event::Impl {
    const bool manualReset;
    bool set;  // guarded by the wait lock
};

Event::Event(bool manualReset, bool initiallySet) : impl_(new Impl{manualReset, initiallySet}) {}
Event::~Event() = default;

void Event::Set() {
    {
        auto lock = LockWaitState();
        impl_->set = true;
    }
    WakeWaiters();
}

void Event::Reset() {
    auto lock = LockWaitState();
    impl_->set = false;
}

bool Event::IsSet() const {
    auto lock = LockWaitState();
    return impl_->set;
}

WaitResult Event::Wait(uint32_t milliseconds) {
    return Waitable::Wait(milliseconds);
}

bool Event::IsSignalledLocked() const {
    return impl_->set;
}

// An auto-reset event is cleared by the wait it satisfies, while a manual-reset one stays set
// until Reset.
void Event::ConsumeSignalLocked() {
    if (!impl_->manualReset)
        impl_->set = false;
}

}  // namespace plat
