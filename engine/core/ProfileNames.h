#pragma once
// Names in a profile (INI) file read through the platform's profile functions, and the count of
// numbered names present, so that a count a file declares can be bounded by what it holds.
// Reentrant.
#include <string>
#include <string_view>
#include <vector>

// The section names of the file (`section` null) or the key names of one section; empty when the
// file or section is missing.
std::vector<std::string> ReadProfileNames(const char* section, const std::string& path);

// The highest n among the names "<prefix><n>" (n decimal without leading zeros, letter case
// ignored), plus one; 0 when there is none. Indices past it can only read as absent.
int IndexedNameCount(const std::vector<std::string>& names, std::string_view prefix);
