#include "platform/ui/webkit/SiteStorageShares.h"

#include <algorithm>

namespace plat::webkit {

std::string SiteOfHost(const std::string& host, const std::vector<std::string>& sites) {
    std::string best;
    for (const std::string& site : sites) {
        const bool same = host == site;
        const bool below = host.size() > site.size() + 1 &&
                           host.compare(host.size() - site.size(), site.size(), site) == 0 &&
                           host[host.size() - site.size() - 1] == '.';
        if ((same || below) && site.size() > best.size()) {
            best = site;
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
        own = 0;
    }
    std::erase_if(sites, [&](const SiteBytes& site) { return site.bytes == 0 || site.site == ownSite; });
    // What the own site leaves to the others; a site past it alone goes whatever its age.
    const uint64_t share = cap - own;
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
