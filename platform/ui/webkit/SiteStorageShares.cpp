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

std::vector<std::string> SitesToDrop(std::vector<SiteBytes> sites, uint64_t bytesOfNoSite, uint64_t cap) {
    std::stable_sort(sites.begin(), sites.end(),
                     [](const SiteBytes& a, const SiteBytes& b) { return a.bytes > b.bytes; });
    uint64_t total = bytesOfNoSite;
    for (const SiteBytes& site : sites) {
        total += site.bytes;
    }
    std::vector<std::string> dropped;
    for (const SiteBytes& site : sites) {
        if (total <= cap || site.bytes == 0) {
            break;
        }
        dropped.push_back(site.site);
        total -= site.bytes;
    }
    return dropped;
}

}  // namespace plat::webkit
