#pragma once
// The free space that downloads and decoded package entries leave on their volume, and the query
// that reads it (replaceable, so that tests can make a volume look full).
#include <cstdint>
#include <functional>
#include <string>

inline constexpr int64_t kMinimumFreeSpace = int64_t{2} << 30;  // 2 GiB

// Free space to the user on the volume of a path, -1 when unknown.
using FreeSpaceQuery = std::function<int64_t(const std::string& path)>;
