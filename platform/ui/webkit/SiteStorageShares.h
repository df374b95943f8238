#pragma once
// Internal to the WebKit module: which sites lose their stored data when the pages' site storage
// passes its cap. A site is what the browser names a data record by (a registrable domain such as
// "example.com", or a host such as "127.0.0.1"); the hosts below it count for it. The pages' own
// site keeps its data whatever the others store, and loses it only when it alone passes the cap.
// The other sites share what it leaves: one that alone passes that share goes first (it cannot be
// kept in any case), then the others go least recently used first, as browsers evict, until the
// rest fit. Plain rules. Reentrant.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::webkit {

struct SiteBytes {
    std::string site;
    uint64_t bytes = 0;
    int64_t lastUsed = 0;  // when the site last wrote its storage (any clock, the same for all)
};

// The site among `sites` that `host` counts for: the one named like the host or like a domain
// above it, the longest such name, compared as the browser names sites (without regard to letter
// case, and without a trailing dot); the name as listed, empty when none.
std::string SiteOfHost(const std::string& host, const std::vector<std::string>& sites);

// The sites to drop until the others and `bytesOfNoSite` fit within `cap`, `ownSite` (may be
// empty) kept unless it alone passes the cap. `bytesOfNoSite` (what no site can be charged with)
// never makes a site go on its own account: the dropping stops once every other site that holds
// anything has gone.
std::vector<std::string> SitesToDrop(std::vector<SiteBytes> sites, const std::string& ownSite,
                                     uint64_t bytesOfNoSite, uint64_t cap);

}  // namespace plat::webkit
