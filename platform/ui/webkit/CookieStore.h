#pragma once
// Internal to the WebKit module: the browser's cookie store, a SQLite file in the Mozilla form
// (table moz_cookies) that the network process opens when the browser starts and writes as
// cookies change, one statement per change. Nothing else opens it while the browser runs.
#include <functional>
#include <string>
#include <vector>

namespace plat::webkit {

struct StoredCookie {
    std::string key;  // CookieKey
    size_t valueHash = 0;
};

struct PreparedCookieStore {
    bool usable = false;  // the browser may keep its cookies there; else they last for the run alone
    size_t dropped = 0;   // cookies beyond the limits or expired
    std::vector<StoredCookie> cookies;  // what it holds, in the order they were set, the earliest first
};

// Makes the store ready before any browser process has it open (one launcher per folder). A link,
// a fifo, a socket or a device in its place, and anything but a regular file in a place of its
// journal or log ("-journal", "-wal", "-shm"), is removed with one line to `log` (a link's target
// left as it is, a folder with what it holds, entering no link or mount); a store that
// SQLite cannot read (cut short, overwritten) is moved aside to "<store>.damaged" (to
// "<store>.damaged.2" and on when that is taken), or removed when it cannot be moved, and a new
// store is made; a store that cannot be used or written is left to itself; either of those with one
// line to `log`. Then the cookies beyond the limits (CookieLimits.h) and the expired ones are
// dropped, with one line saying how many, and the store is set up for the browser's way of
// writing: deleted rows give their space back at once, and a cookie is found by name and host
// without reading every row.
PreparedCookieStore PrepareCookieStore(const std::string& storeFile,
                                       const std::function<void(const std::string&)>& log);

}  // namespace plat::webkit
