#include "platform/ui/webkit/CookieKeeper.h"

#include <utility>
#include <vector>

#include "platform/ui/webkit/CookieLimits.h"
#include "platform/ui/webkit/CookieStore.h"

namespace plat::webkit {
namespace {

// A page that sets many cookies sets them in one go: they are listed once it pauses.
constexpr guint kPauseMilliseconds = 100;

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

CookieKeeper::CookieKeeper(WebKitCookieManager* manager, std::string storeFile,
                           std::function<void(const std::string&)> log)
    : manager_(WEBKIT_COOKIE_MANAGER(g_object_ref(manager))),
      storeFile_(std::move(storeFile)),
      log_(std::move(log)) {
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
    g_timeout_add(
        kPauseMilliseconds,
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
    // The store's order, for cookies first seen in the same listing.
    std::unordered_map<std::string, uint64_t> storeOrder;
    uint64_t position = 0;
    for (const StoredCookie& stored : ReadStoredCookies(storeFile_)) {
        storeOrder[Key(stored.host.c_str(), stored.path.c_str(), stored.name.c_str())] = ++position;
    }
    // Listing first, then the store's order: the age in one number.
    constexpr unsigned kOrderBits = 32;
    const uint64_t notStored = (uint64_t{1} << kOrderBits) - 1;

    std::unordered_map<std::string, Seen> seen;
    std::vector<SoupCookie*> listed;
    std::vector<CookieAge> ages;
    for (GList* item = cookies; item != nullptr; item = item->next) {
        auto* cookie = static_cast<SoupCookie*>(item->data);
        const char* domain = soup_cookie_get_domain(cookie);
        const std::string key = Key(domain, soup_cookie_get_path(cookie), soup_cookie_get_name(cookie));
        const size_t value = ValueHash(cookie);
        auto before = seen_.find(key);
        Seen now{listing, value};
        if (before != seen_.end() && before->second.value == value) {
            now = before->second;
        }
        seen[key] = now;
        auto stored = storeOrder.find(key);
        const uint64_t order =
            stored != storeOrder.end() ? std::min(stored->second, notStored - 1) : notStored;
        listed.push_back(cookie);
        ages.push_back(
            CookieAge{CookieHost(domain != nullptr ? domain : ""), (now.listing << kOrderBits) | order});
    }
    seen_ = std::move(seen);

    const std::vector<size_t> dropped = CookiesOverTheLimits(ages);
    for (size_t index : dropped) {
        webkit_cookie_manager_delete_cookie(manager_, listed[index], nullptr, nullptr, nullptr);
        seen_.erase(Key(soup_cookie_get_domain(listed[index]), soup_cookie_get_path(listed[index]),
                        soup_cookie_get_name(listed[index])));
    }
    if (!dropped.empty() && log_ && dropped_.First(static_cast<uint32_t>(g_get_monotonic_time() / 1000))) {
        log_("a page's cookies beyond " + std::to_string(kCookiesPerHost) + " a host or " +
             std::to_string(kCookiesInAll) + " in all were dropped (" + std::to_string(dropped.size()) +
             ", the oldest)");
    }
}

}  // namespace plat::webkit
