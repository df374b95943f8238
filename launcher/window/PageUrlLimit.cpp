#include "launcher/window/PageUrlLimit.h"

#include "engine/core/Log.h"
#include "platform/base/Clock.h"

namespace {

constexpr uint32_t kMillisecondsBetweenOpens = 1000;

}  // namespace

PageUrlLimit::PageUrlLimit(std::function<uint32_t()> clock)
    : clock_(clock ? std::move(clock) : std::function<uint32_t()>(plat::GetTickCount)) {}

bool PageUrlLimit::Allow() {
    const uint32_t now = clock_();
    if (!openedOnce_ || now - lastOpen_ >= kMillisecondsBetweenOpens) {
        openedOnce_ = true;
        lastOpen_ = now;
        burstLogged_ = false;
        return true;
    }
    if (!burstLogged_) {
        burstLogged_ = true;
        WriteLog("FILE=%s,LINE=%d ,gotoUrl dropped: a page may open one address a second", __FILE__,
                 __LINE__);
    }
    return false;
}
