#pragma once
// Lines that something outside the program can cause again and again (a page's refused requests)
// are bounded in any rhythm: the first event of a kind is written at once, and later ones at most
// once a minute after the last line, which then says how many events it stands for (itself and
// those held back since the line before). A page that causes one every second writes one line a
// minute, not one a burst. One gate per kind of line; not thread-safe (one thread uses it, or its
// owner guards it).
#include <cstdint>
#include <string>

namespace plat {

class LogThrottle {
public:
    static constexpr uint32_t kIntervalMilliseconds = 60 * 1000;

    // Counts an event at `now` (milliseconds of a steady clock, such as GetTickCount; a wrapping
    // count is fine). Returns how many events the line to write now stands for, or 0 when the
    // event is held back for a later line.
    uint32_t Pass(uint32_t now) {
        ++heldBack_;
        if (written_ && now - lastLine_ < kIntervalMilliseconds) {
            return 0;
        }
        written_ = true;
        lastLine_ = now;
        const uint32_t count = heldBack_;
        heldBack_ = 0;
        return count;
    }

    // The end of a line that stands for `count` events: " (1 time)", " (12 times)".
    static std::string Times(uint32_t count) {
        return " (" + std::to_string(count) + (count == 1 ? " time)" : " times)");
    }

private:
    bool written_ = false;
    uint32_t lastLine_ = 0;
    uint32_t heldBack_ = 0;
};

}  // namespace plat
