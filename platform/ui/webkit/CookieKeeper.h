#pragma once
// Internal to the WebKit module: keeps the running browser's cookies within the limits
// (CookieLimits.h). Whenever the cookies change, it lists them through the browser (once the
// changes pause for a moment, and not more often than twice a second while a page keeps setting
// them) and deletes those beyond the limits. A cookie's age is the listing in which it was first
// seen with its value; among cookies first seen together, the listing's order (the order they
// were set in) decides. It never opens the store itself: the browser's network process writes it.
// GTK thread only; lives as long as the process.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/base/LogThrottle.h"

namespace plat::webkit {

class CookieKeeper {
public:
    CookieKeeper(WebKitCookieManager* manager, std::function<void(const std::string&)> log);
    CookieKeeper(const CookieKeeper&) = delete;
    CookieKeeper& operator=(const CookieKeeper&) = delete;

private:
    struct Seen {
        uint64_t listing = 0;  // the listing that first saw it with this value
        size_t value = 0;      // a hash of its value and expiry
    };

    void Changed();
    void List();
    void Keep(GList* cookies);

    WebKitCookieManager* const manager_;
    const std::function<void(const std::string&)> log_;
    std::unordered_map<std::string, Seen> seen_;  // by domain, path and name
    uint64_t listings_ = 0;
    gint64 lastListing_ = 0;  // when the last listing came back (monotonic microseconds)
    bool waiting_ = false;    // a listing is due
    bool listing_ = false;    // a listing is on its way
    bool changedMeanwhile_ = false;
    LogThrottle dropped_;
};

}  // namespace plat::webkit
