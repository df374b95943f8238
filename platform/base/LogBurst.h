#pragma once
// Lines that something outside the program can cause again and again (a page's refused requests)
// are written once per burst: the first event of a burst passes, and the burst lasts while its
// events come less than a quiet second apart, so a flood writes one line however long it lasts.
// One gate per kind of line; not thread-safe (one thread uses it, or its owner guards it).
#include <cstdint>

namespace plat {

class LogBurst {
public:
    static constexpr uint32_t kQuietMilliseconds = 1000;

    // True for the first event of a burst. `now`: milliseconds of a steady clock (GetTickCount;
    // a wrapping count is fine).
    bool First(uint32_t now) {
        const bool first = !seen_ || now - last_ >= kQuietMilliseconds;
        seen_ = true;
        last_ = now;
        return first;
    }

private:
    bool seen_ = false;
    uint32_t last_ = 0;
};

}  // namespace plat
