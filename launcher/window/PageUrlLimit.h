#pragma once
// How often a page may send the user to a web address: at most one address a second. The calls
// in between are dropped, with one log line for each burst of them. Window thread only.
#include <cstdint>
#include <functional>

class PageUrlLimit {
public:
    // `clock` gives milliseconds of a steady clock (the platform's tick count by default).
    explicit PageUrlLimit(std::function<uint32_t()> clock = {});

    // True when an address may be opened now; false drops it.
    bool Allow();

private:
    std::function<uint32_t()> clock_;
    bool openedOnce_ = false;
    uint32_t lastOpen_ = 0;
    bool burstLogged_ = false;
};
