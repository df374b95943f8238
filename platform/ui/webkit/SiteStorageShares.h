#pragma once
// Internal to the WebKit module: which sites lose their stored data when the pages' site storage
// passes its cap. A site is what the browser names a data record by (a registrable domain such as
// "example.com", or a host such as "127.0.0.1"); the hosts below it count for it. When the sites
// together pass the cap, the site holding the most goes first, then the next, until the rest fit:
// a site within its share (what the cap leaves after the sites that hold more) keeps everything.
// Plain rules. Reentrant.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::webkit {

struct SiteBytes {
    std::string site;
    uint64_t bytes = 0;
};

// The site among `sites` that `host` counts for: the one named like the host or like a domain
// above it, the longest such name; empty when none.
std::string SiteOfHost(const std::string& host, const std::vector<std::string>& sites);

// The sites to drop, largest first, until the others and `bytesOfNoSite` fit within `cap`.
// `bytesOfNoSite` (what no site can be charged with) never makes a site go on its own account:
// the dropping stops once every site that holds anything has gone.
std::vector<std::string> SitesToDrop(std::vector<SiteBytes> sites, uint64_t bytesOfNoSite, uint64_t cap);

}  // namespace plat::webkit
