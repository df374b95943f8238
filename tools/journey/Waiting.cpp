/*
 * Measures time with the steady clock, so clock changes do no harm; the condition is tested at
 * least once, even with a zero time-out, and once more after the last sleep.
 */
#include "tools/journey/Waiting.h"

#include <thread>

namespace velmora::tools {

bool WaitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void Pause(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

}  // namespace velmora::tools
