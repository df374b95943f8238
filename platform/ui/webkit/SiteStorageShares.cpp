/*
 * Matches a host to the listed site it belongs to, and picks the sites to drop so that stored
 * bytes fit a cap. Both functions work on their arguments alone and touch no storage. SitesToDrop
 * compares names exactly, so its own site must be spelled as in the list; SiteOfHost returns just
 * that listed spelling, not the normalised one it compares with.
 */
#include "platform/ui/webkit/SiteStorageShares.h"

#include <algorithm>
#include <cctype>

namespace plat::webkit {

namespace {

// A host as the browser names sites: lower case, without the dot that may end a full name.
std::string AsSiteName(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    return host;
}

}  // namespace

std::string SiteOfHost(const std::string& host, const std::vector<std::string>& sites) {
    const std::string name = AsSiteName(host);
    std::string best;
    size_t bestSize = 0;
    for (const std::string& listed : sites) {
        const std::string site = AsSiteName(listed);
        const bool same = name == site;
        // Whole labels only: "badexample.com" does not count for "example.com", as the character
        // before the match must be a dot. The size test keeps that index in range.
        const bool below = name.size() > site.size() + 1 &&
                           name.compare(name.size() - site.size(), site.size(), site) == 0 &&
                           name[name.size() - site.size() - 1] == '.';
        if ((same || below) && !site.empty() && site.size() > bestSize) {
            best = listed;
            bestSize = site.size();
        }
    }
    return best;
}

std::vector<std::string> SitesToDrop(std::vector<SiteBytes> sites, const std::string& ownSite,
                                     uint64_t bytesOfNoSite, uint64_t cap) {
    std::vector<std::string> dropped;
    uint64_t total = bytesOfNoSite;
    uint64_t own = 0;
    for (const SiteBytes& site : sites) {
        if (!ownSite.empty() && site.site == ownSite) {
            own = site.bytes;
        } else {
            total += site.bytes;
        }
    }
    if (own > cap) {
        dropped.push_back(ownSite);
        // Its bytes go with it, so the others may fill the whole cap. This also keeps `cap - own`
        // from wrapping below zero.
        own = 0;
    }
    std::erase_if(sites, [&](const SiteBytes& site) { return site.bytes == 0 || site.site == ownSite; });
    // What the own site leaves to the others; a site past it alone goes whatever its age.
    const uint64_t share = cap - own;
    // With a cap of 100 and 30 for the own site, the share is 70: a site of 80 goes before an
    // older one of 20, which then stays, since 30 + 20 fits.
    std::stable_sort(sites.begin(), sites.end(), [share](const SiteBytes& a, const SiteBytes& b) {
        const bool aPast = a.bytes > share;
        const bool bPast = b.bytes > share;
        return aPast != bPast ? aPast : a.lastUsed < b.lastUsed;
    });
    for (const SiteBytes& site : sites) {
        if (own + total <= cap) {
            break;
        }
        dropped.push_back(site.site);
        total -= site.bytes;
    }
    return dropped;
}

}  // namespace plat::webkit
