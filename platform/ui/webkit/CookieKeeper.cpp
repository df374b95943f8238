#include "platform/ui/webkit/CookieKeeper.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ui/webkit/CookieLimits.h"

namespace plat::webkit {
namespace {

// A page that sets many cookies sets them in one go: they are listed once it pauses.
constexpr gint64 kPauseMilliseconds = 100;
// Each listing carries every cookie across: while a page floods the browser with cookies, the
// listings keep this far apart, so that the network process spends its time storing and deleting.
constexpr gint64 kListingsApartMilliseconds = 500;

size_t Length(const char* text) {
    return text != nullptr ? std::strlen(text) : 0;
}

std::string Key(const char* domain, const char* path, const char* name) {
    std::string key = domain != nullptr ? domain : "";
    key += '\n';
    key += path != nullptr ? path : "";
    key += '\n';
    key += name != nullptr ? name : "";
    return key;
}

size_t ValueHash(SoupCookie* cookie) {
    const char* value = soup_cookie_get_value(cookie);
    GDateTime* expires = soup_cookie_get_expires(cookie);
    std::string identity = value != nullptr ? value : "";
    identity += '\n';
    identity += std::to_string(expires != nullptr ? g_date_time_to_unix(expires) : -1);
    return std::hash<std::string>{}(identity);
}

}  // namespace

CookieKeeper::CookieKeeper(WebKitCookieManager* manager, std::function<void(const std::string&)> log)
    : manager_(WEBKIT_COOKIE_MANAGER(g_object_ref(manager))), log_(std::move(log)) {
    g_signal_connect(manager_, "changed", G_CALLBACK(+[](WebKitCookieManager*, gpointer keeper) {
                         static_cast<CookieKeeper*>(keeper)->Changed();
                     }),
                     this);
}

void CookieKeeper::Changed() {
    if (listing_) {
        changedMeanwhile_ = true;
        return;
    }
    if (waiting_) {
        return;
    }
    waiting_ = true;
    const gint64 sinceListing = (g_get_monotonic_time() - lastListing_) / 1000;
    const gint64 delay = std::max(kPauseMilliseconds, kListingsApartMilliseconds - sinceListing);
    g_timeout_add(
        static_cast<guint>(delay),
        +[](gpointer keeper) -> gboolean {
            static_cast<CookieKeeper*>(keeper)->List();
            return G_SOURCE_REMOVE;
        },
        this);
}

void CookieKeeper::List() {
    waiting_ = false;
    listing_ = true;
    webkit_cookie_manager_get_all_cookies(
        manager_, nullptr,
        +[](GObject* manager, GAsyncResult* result, gpointer data) {
            auto* keeper = static_cast<CookieKeeper*>(data);
            GList* cookies =
                webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
            keeper->listing_ = false;
            keeper->lastListing_ = g_get_monotonic_time();
            keeper->Keep(cookies);
            g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            if (std::exchange(keeper->changedMeanwhile_, false)) {
                keeper->Changed();
            }
        },
        this);
}

void CookieKeeper::Keep(GList* cookies) {
    const uint64_t listing = ++listings_;
    // Listing first, then the place in it (the browser lists a host's cookies in the order they
    // were set): the age in one number.
    constexpr unsigned kOrderBits = 32;

    std::unordered_map<std::string, Seen> seen;
    std::vector<SoupCookie*> listed;
    std::vector<CookieFacts> facts;
    uint64_t position = 0;
    for (GList* item = cookies; item != nullptr; item = item->next) {
        auto* cookie = static_cast<SoupCookie*>(item->data);
        const char* domain = soup_cookie_get_domain(cookie);
        const char* path = soup_cookie_get_path(cookie);
        const char* name = soup_cookie_get_name(cookie);
        const std::string key = Key(domain, path, name);
        const size_t value = ValueHash(cookie);
        auto before = seen_.find(key);
        Seen now{listing, value};
        if (before != seen_.end() && before->second.value == value) {
            now = before->second;
        }
        seen[key] = now;
        listed.push_back(cookie);
        const size_t nameValue = Length(name) + Length(soup_cookie_get_value(cookie));
        facts.push_back(CookieFacts{CookieHost(domain != nullptr ? domain : ""),
                                    (now.listing << kOrderBits) | std::min(++position, uint64_t{0xffffffff}),
                                    nameValue, nameValue + Length(domain) + Length(path)});
    }
    seen_ = std::move(seen);

    const std::vector<size_t> dropped = CookiesOverTheLimits(facts);
    for (size_t index : dropped) {
        webkit_cookie_manager_delete_cookie(manager_, listed[index], nullptr, nullptr, nullptr);
        seen_.erase(Key(soup_cookie_get_domain(listed[index]), soup_cookie_get_path(listed[index]),
                        soup_cookie_get_name(listed[index])));
    }
    if (dropped.empty() || !log_) {
        return;
    }
    if (const uint32_t count = dropped_.Pass(static_cast<uint32_t>(g_get_monotonic_time() / 1000))) {
        log_("a page's cookies beyond " + std::to_string(kCookiesPerHost) + " a host, " +
             std::to_string(kCookiesInAll) + " in all or " + std::to_string(kCookieNameValueBytes) +
             " bytes each were dropped (" + std::to_string(dropped.size()) + ", the oldest first)" +
             LogThrottle::Times(count));
    }
}

}  // namespace plat::webkit
