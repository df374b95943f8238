#pragma once
// Which addresses a page may send the user to (its gotoUrl): only an absolute http or https
// address, and at most one a second and ten a minute. Refused and dropped calls are logged at most
// once a minute each (plat::LogThrottle). Window thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/base/LogThrottle.h"

class PageUrlLimit {
public:
    // `clock` gives milliseconds of a steady clock (the platform's tick count by default).
    explicit PageUrlLimit(std::function<uint32_t()> clock = {});

    // True when `url` may be opened now; false refuses or drops it.
    bool Allow(const std::string& url);

private:
    std::function<uint32_t()> clock_;
    std::deque<uint32_t> opens_;  // the times of the opens of the last minute, oldest first
    plat::LogThrottle refusals_;
    plat::LogThrottle drops_;
};
