/*
 * Cuts out what lies between "://" and the next of ":/?#", or the URL's end; an empty URL gives an
 * empty host.
 */
#include "launcher/pages/PagesHost.h"

std::string HostOfUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
