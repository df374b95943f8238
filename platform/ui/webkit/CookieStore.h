#pragma once
// Internal to the WebKit module: the browser's cookie store, a SQLite file in the Mozilla form
// (table moz_cookies) that the network process opens when the browser starts and writes as
// cookies change, one statement per change. Nothing else opens it while the browser runs.
#include <functional>
#include <string>

namespace plat::webkit {

// Makes the store ready before any browser process has it open (one launcher per folder). A link
// in its place is removed, its target left as it is; a store that SQLite cannot read (cut short,
// overwritten) is moved aside to "<store>.damaged", with one line to `log`; either way a new store
// is made. Then the cookies beyond the limits (CookieLimits.h) and the expired ones are dropped,
// and the store is set up for the browser's way of writing: deleted rows give their space back at
// once, and a cookie is found by name and host without reading every row. Returns how many cookies
// were dropped.
size_t PrepareCookieStore(const std::string& storeFile, const std::function<void(const std::string&)>& log);

}  // namespace plat::webkit
