#pragma once
// Internal to the WebKit module: the browser's cookie store, a SQLite file in the Mozilla form
// (table moz_cookies) that the network process writes as cookies change. A cookie set again gets
// a new row, so the rows' order is the order in which the cookies were last set.
#include <string>
#include <vector>

namespace plat::webkit {

struct StoredCookie {
    std::string host;  // as stored: the cookie's domain
    std::string name;
    std::string path;
};

// The stored cookies, oldest first; empty when there is no readable store. Any time (the store
// may be in use: reads wait briefly for its lock).
std::vector<StoredCookie> ReadStoredCookies(const std::string& storeFile);

// Drops the stored cookies beyond the limits (CookieLimits.h), oldest first, and compacts the file
// when it holds free space. Only while no browser process has the store open (before the browser
// starts). Returns how many were dropped.
size_t TrimCookieStore(const std::string& storeFile);

}  // namespace plat::webkit
