#pragma once
// The host of the pages' own addresses, whose site keeps its stored data. Reentrant.
#include <string>

// "scheme://host:port/path" gives "host", as written (the browser's guard compares it as it names
// sites); a URL without a scheme is taken from its start.
std::string HostOfUrl(const std::string& url);
