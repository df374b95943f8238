/*
 * Decides which cookies exceed the limits and defines the host, key and value hash by which
 * cookies are grouped and compared. The choice is one pass from the newest cookie to the oldest,
 * keeping each that still fits, so what is left over is the oldest. Nothing here keeps state
 * between calls.
 */
#include "platform/ui/webkit/CookieLimits.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>

namespace plat::webkit {

std::string CookieHost(std::string_view domain) {
    // ".Example.COM" and "example.com" both count for "example.com".
    if (!domain.empty() && domain.front() == '.') {
        domain.remove_prefix(1);
    }
    std::string host(domain);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return host;
}

std::vector<size_t> CookiesOverTheLimits(const std::vector<CookieFacts>& cookies) {
    // Newest first; of equal age, the later in `cookies` counts as newer.
    std::vector<size_t> newestFirst(cookies.size());
    std::iota(newestFirst.begin(), newestFirst.end(), size_t{0});
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [&cookies](size_t a, size_t b) {
        return cookies[a].age != cookies[b].age ? cookies[a].age > cookies[b].age : a > b;
    });
    std::vector<size_t> dropped;
    // The keys are views of the hosts in `cookies`, which must stay unchanged during the pass.
    std::map<std::string_view, size_t> keptOfHost;
    size_t kept = 0;
    uint64_t keptBytes = 0;
    bool full = false;  // the limits in all are reached: every older cookie goes
    for (size_t index : newestFirst) {
        const CookieFacts& cookie = cookies[index];
        // Oversized cookies are dropped before any counting, so they use up no place of their
        // host.
        if (cookie.nameValueBytes > kCookieNameValueBytes || cookie.domainBytes > kCookieDomainPathBytes ||
            cookie.pathBytes > kCookieDomainPathBytes) {
            dropped.push_back(index);
            continue;
        }
        size_t& ofHost = keptOfHost[cookie.host];
        if (ofHost >= kCookiesPerHost) {
            dropped.push_back(index);
            continue;
        }
        // With 3,000 kept, the next cookie sets `full`. It stays set, so an older cookie small
        // enough to fit goes as well.
        full = full || kept >= kCookiesInAll || keptBytes + cookie.bytes > kCookieBytesInAll;
        if (full) {
            dropped.push_back(index);
            continue;
        }
        ++ofHost;
        ++kept;
        keptBytes += cookie.bytes;
    }
    std::sort(dropped.begin(), dropped.end());
    return dropped;
}

std::string CookieKey(std::string_view domain, std::string_view path, std::string_view name) {
    std::string key;
    key.reserve(domain.size() + path.size() + name.size() + 2);
    // The line breaks keep the parts apart: without them "ab" + "c" and "a" + "bc" would give the
    // same key.
    key.append(domain).append(1, '\n').append(path).append(1, '\n').append(name);
    return key;
}

size_t CookieValueHash(std::string_view value) {
    // std::hash promises equal results only within one run of the program, so the hash must not be
    // stored on disk.
    return std::hash<std::string_view>{}(value);
}

}  // namespace plat::webkit
