#pragma once
// Internal to the WebKit module: cookies are kept as browsers keep them: none whose name and value
// together pass 4,096 bytes or whose domain or path passes 1,024 bytes, at most 180 for a host and 3,000 in
// all, and all of them together no more than 3,000 such cookies take; beyond a limit the oldest go first.
// Plain rules, shared by the store's trim at start-up and the running browser's keeper. Reentrant.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::webkit {

inline constexpr size_t kCookiesPerHost = 180;
inline constexpr size_t kCookiesInAll = 3000;
inline constexpr size_t kCookieNameValueBytes = 4096;
inline constexpr size_t kCookieDomainPathBytes = 1024;
inline constexpr uint64_t kCookieBytesInAll = uint64_t{kCookiesInAll} * kCookieNameValueBytes;

struct CookieFacts {
    std::string host;           // CookieHost of its domain
    uint64_t age = 0;           // when it was set, in any unit: a larger age was set later
    size_t nameValueBytes = 0;  // its name and value together
    size_t bytes = 0;           // its name, value, domain and path together
    size_t domainBytes = 0;
    size_t pathBytes = 0;
};

// The host a cookie counts for: its domain without the leading dot of a domain cookie, in lower case.
std::string CookieHost(std::string_view domain);

// The cookies to drop, as indices into `cookies`, in increasing order: every cookie whose name and
// value pass kCookieNameValueBytes or whose domain or path passes kCookieDomainPathBytes, a host's oldest
// beyond kCookiesPerHost, then the oldest of the rest beyond kCookiesInAll or beyond kCookieBytesInAll.
// Cookies of equal age go in their order in `cookies`, the first older.
std::vector<size_t> CookiesOverTheLimits(const std::vector<CookieFacts>& cookies);

// What tells a cookie from the others (its domain, path and name), and a hash of its value: the
// store at the start and the running browser's keeper name a cookie alike.
std::string CookieKey(std::string_view domain, std::string_view path, std::string_view name);
size_t CookieValueHash(std::string_view value);

}  // namespace plat::webkit
