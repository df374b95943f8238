#pragma once
// Internal to the WebKit module: cookies are kept as browsers keep them, at most 180 for a host and
// 3,000 in all, the oldest dropped first. Plain rules, shared by the store's trim at start-up and
// the running browser's keeper. Reentrant.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::webkit {

inline constexpr size_t kCookiesPerHost = 180;
inline constexpr size_t kCookiesInAll = 3000;

struct CookieAge {
    std::string host;  // CookieHost of its domain
    uint64_t age = 0;  // when it was set, in any unit: a larger age was set later
};

// The host a cookie counts for: its domain without the leading dot of a domain cookie, in lower case.
std::string CookieHost(std::string_view domain);

// The cookies to drop, as indices into `cookies`: a host's oldest beyond `perHost`, then the oldest
// of the rest beyond `inAll`. Cookies of equal age go in their order in `cookies`, the first older.
std::vector<size_t> CookiesOverTheLimits(const std::vector<CookieAge>& cookies,
                                         size_t perHost = kCookiesPerHost, size_t inAll = kCookiesInAll);

}  // namespace plat::webkit
