#pragma once
// The cookie store's table as the browser makes it, for tests that write stores of their own.
namespace plat::test {

inline constexpr const char* kCreateCookieTable =
    "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, "
    "lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, sameSite INTEGER);";

}  // namespace plat::test
