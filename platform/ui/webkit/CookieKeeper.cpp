/*
 * Turns the cookie manager's "changed" signal into spaced listings and deletes the cookies beyond
 * the limits. Changed sets a timer, List asks for all cookies asynchronously, and Keep gives each
 * an age and deletes those CookiesOverTheLimits picks; Dropped and WriteDropped gather the counts
 * into log lines. The flags waiting_ and listing_ keep a second listing from being started while
 * one is due or on its way. The signal and the callbacks hold a bare pointer to the keeper, so it
 * must outlive them.
 */
#include "platform/ui/webkit/CookieKeeper.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/LogThrottle.h"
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

std::string_view Text(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::string Key(SoupCookie* cookie) {
    return CookieKey(Text(soup_cookie_get_domain(cookie)), Text(soup_cookie_get_path(cookie)),
                     Text(soup_cookie_get_name(cookie)));
}

}  // namespace

CookieKeeper::CookieKeeper(WebKitCookieManager* manager, std::vector<StoredCookie> stored,
                           std::function<void(const std::string&)> log)
    : manager_(WEBKIT_COOKIE_MANAGER(g_object_ref(manager))), log_(std::move(log)) {
    // Older than any listing (listing 0), in the order the store's rows were written.
    uint64_t order = 0;
    for (StoredCookie& cookie : stored) {
        // The ages run 1, 2, 3 and so on, while the first listing's begin at 4294967297 (1 << 32 |
        // 1). If a key occurs twice, the later row's age and value stay.
        seen_[std::move(cookie.key)] = Seen{++order, cookie.valueHash};
    }
    g_signal_connect(manager_, "changed", G_CALLBACK(+[](WebKitCookieManager*, gpointer keeper) {
                         static_cast<CookieKeeper*>(keeper)->Changed();
                     }),
                     this);
}

void CookieKeeper::Changed() {
    if (listing_) {
        // The listing under way may have been taken before this change, so another must follow it.
        changedMeanwhile_ = true;
        return;
    }
    if (waiting_) {
        return;
    }
    waiting_ = true;
    const gint64 sinceListing = (g_get_monotonic_time() - lastListing_) / 1000;
    // A listing 120 ms ago gives max(100, 380) = 380 ms; one 2 seconds ago gives a negative second
    // term, and the pause of 100 ms applies.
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
            // Must be cleared before Changed is called below, which would otherwise only set
            // changedMeanwhile_ again and start no timer.
            keeper->listing_ = false;
            keeper->lastListing_ = g_get_monotonic_time();
            keeper->Keep(cookies);
            // Keep only borrows the cookies: none of its pointers may outlive this call.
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
        std::string key = Key(cookie);
        const size_t value = CookieValueHash(Text(soup_cookie_get_value(cookie)));
        ++position;
        auto before = seen_.find(key);
        // The fifth cookie of listing 3 gets 3 << 32 | 5 = 12884901893. The place is capped at 32
        // bits so that it cannot spill into the listing's number.
        Seen now{(listing << kOrderBits) | std::min(position, uint64_t{0xffffffff}), value};
        // Setting a cookie again to the value it had does not make it newer; a changed value does.
        if (before != seen_.end() && before->second.value == value) {
            now = before->second;
        }
        seen[std::move(key)] = now;
        // `listed` and `facts` grow together, so an index into one fits the other.
        listed.push_back(cookie);
        const size_t nameValue = Length(name) + Length(soup_cookie_get_value(cookie));
        const size_t domainBytes = Length(domain);
        const size_t pathBytes = Length(path);
        facts.push_back(CookieFacts{CookieHost(Text(domain)), now.age, nameValue,
                                    nameValue + domainBytes + pathBytes, domainBytes, pathBytes});
    }
    // Built from this listing alone, so cookies that have left the browser are forgotten.
    seen_ = std::move(seen);

    const std::vector<size_t> dropped = CookiesOverTheLimits(facts);
    for (size_t index : dropped) {
        webkit_cookie_manager_delete_cookie(manager_, listed[index], nullptr, nullptr, nullptr);
        // If the page sets it again, even to the same value, it counts as new.
        seen_.erase(Key(listed[index]));
    }
    if (!dropped.empty() && log_) {
        Dropped(dropped.size());
    }
}

void CookieKeeper::Dropped(size_t count) {
    heldCookies_ += count;
    ++heldListings_;
    const gint64 interval = gint64{LogThrottle::kIntervalMilliseconds} * 1000;
    const gint64 sinceLine = g_get_monotonic_time() - lastLine_;
    // lineWritten_ lets the first line out at once, whatever the clock says, since lastLine_ holds
    // no real time until then.
    if (!lineWritten_ || sinceLine >= interval) {
        WriteDropped();
        return;
    }
    // One timer is enough: it writes whatever has been added up by the time it fires.
    if (std::exchange(lineDue_, true)) {
        return;
    }
    // Nothing may follow: the count held back is written when its minute ends all the same.
    g_timeout_add(
        static_cast<guint>((interval - sinceLine) / 1000 + 1),
        +[](gpointer keeper) -> gboolean {
            auto* self = static_cast<CookieKeeper*>(keeper);
            self->lineDue_ = false;
            // A later Dropped may already have written the line and reset the counts.
            if (self->heldListings_ > 0) {
                self->WriteDropped();
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

void CookieKeeper::WriteDropped() {
    // Calls log_ unchecked; Keep calls Dropped only when there is a log function.
    log_("a page's cookies beyond " + std::to_string(kCookiesPerHost) + " a host, " +
         std::to_string(kCookiesInAll) + " in all, " + std::to_string(kCookieNameValueBytes) +
         " bytes each or " + std::to_string(kCookieDomainPathBytes) +
         " bytes of domain or path were dropped (" + std::to_string(heldCookies_) + ", the oldest first)" +
         LogThrottle::Times(heldListings_));
    lineWritten_ = true;
    lastLine_ = g_get_monotonic_time();
    heldCookies_ = 0;
    heldListings_ = 0;
}

}  // namespace plat::webkit
