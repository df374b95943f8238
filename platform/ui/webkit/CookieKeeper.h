#pragma once
// Internal to the WebKit module: keeps the running browser's cookies within the limits
// (CookieLimits.h). Whenever the cookies change, it lists them (once the changes pause for a
// moment) and deletes the oldest beyond the limits. A cookie's age is the listing in which it was
// first seen with its value; among cookies first seen together, the store's order (the order they
// were set in) decides, and cookies the store does not keep (session cookies) count as the newest.
// GTK thread only; lives as long as the process.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/base/LogBurst.h"

namespace plat::webkit {

class CookieKeeper {
public:
    CookieKeeper(WebKitCookieManager* manager, std::string storeFile,
                 std::function<void(const std::string&)> log);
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
    const std::string storeFile_;
    const std::function<void(const std::string&)> log_;
    std::unordered_map<std::string, Seen> seen_;  // by domain, path and name
    uint64_t listings_ = 0;
    bool waiting_ = false;  // a listing is due
    bool listing_ = false;  // a listing is on its way
    bool changedMeanwhile_ = false;
    LogBurst dropped_;
};

}  // namespace plat::webkit
