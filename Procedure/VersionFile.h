#pragma once
// The plain-text version file of the update server ("version"): at most 63 bytes, the version text
// up to its first NUL with every blank, tab, carriage return and line feed removed. Reentrant.
#include <string>

// False when the file cannot be opened or holds 64 bytes or more. An empty text is a valid version.
bool ReadVersionFile(const std::string& path, std::string& version);
