/*
 * Builds CriticalSection on a recursive mutex: the owning thread may enter again, and must leave
 * once for each successful entry.
 */
#include <mutex>

#include "platform/base/Sync.h"

namespace plat {

struct CriticalSection::Impl {
    std::recursive_mutex mutex;
};

CriticalSection::CriticalSection() : impl_(new Impl) {}
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() {
    impl_->mutex.lock();
}
void CriticalSection::Leave() {
    impl_->mutex.unlock();
}
bool CriticalSection::TryEnter() {
    return impl_->mutex.try_lock();
}

}  // namespace plat
