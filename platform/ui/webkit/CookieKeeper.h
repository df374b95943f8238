#pragma once
// Internal to the WebKit module: keeps the running browser's cookies within the limits
// (CookieLimits.h). Whenever the cookies change, it lists them through the browser (once the
// changes pause for a moment, and not more often than twice a second while a page keeps setting
// them) and deletes those beyond the limits. The cookies the store held at the start are the
// oldest, in the order they were set there; a later cookie's age is the listing in which it was
// first seen with its value, and among cookies first seen together, the listing's order (a host's
// cookies in the order they were set) decides. It never opens the store itself: the browser's
// network process writes it. How many it dropped goes to the log at most once a minute, and what
// was held back within a minute is written when the minute ends. GTK thread only; lives as long as
// the process.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/webkit/CookieStore.h"

namespace plat::webkit {

class CookieKeeper {
public:
    // `stored`: what the store held at the start, the earliest set first.
    CookieKeeper(WebKitCookieManager* manager, std::vector<StoredCookie> stored,
                 std::function<void(const std::string&)> log);
    CookieKeeper(const CookieKeeper&) = delete;
    CookieKeeper& operator=(const CookieKeeper&) = delete;

private:
    struct Seen {
        uint64_t age = 0;  // the listing that first saw it with this value, then its place there
        size_t value = 0;  // CookieValueHash
    };

    void Changed();
    void List();
    void Keep(GList* cookies);
    void Dropped(size_t count);
    void WriteDropped();

    WebKitCookieManager* const manager_;
    const std::function<void(const std::string&)> log_;
    std::unordered_map<std::string, Seen> seen_;  // by domain, path and name
    uint64_t listings_ = 0;
    gint64 lastListing_ = 0;  // when the last listing came back (monotonic microseconds)
    bool waiting_ = false;    // a listing is due
    bool listing_ = false;    // a listing is on its way
    bool changedMeanwhile_ = false;
    // The line of dropped cookies (LogThrottle's rhythm, with the cookies counted).
    bool lineWritten_ = false;
    gint64 lastLine_ = 0;        // monotonic microseconds
    size_t heldCookies_ = 0;     // dropped since the last line
    uint32_t heldListings_ = 0;  // listings that dropped some since the last line
    bool lineDue_ = false;       // a timer writes the held-back count when the minute ends
};

}  // namespace plat::webkit
