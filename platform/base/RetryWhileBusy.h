#pragma once
// Some system calls refuse for a moment when the other side is busy (errno EAGAIN: a server's
// queue of new connections is full, say). RetryWhileBusy calls `attempt` until it gives a true
// value, fails with any other errno, or has failed `tries` times, pausing between calls.
#include <cerrno>
#include <chrono>
#include <thread>

namespace plat {

template <typename Attempt>
auto RetryWhileBusy(int tries, std::chrono::milliseconds pause, Attempt attempt) {
    for (int done = 1;; ++done) {
        errno = 0;
        auto result = attempt();
        if (result || errno != EAGAIN || done >= tries) {
            return result;
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace plat
