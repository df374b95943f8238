#pragma once
// The 5-byte tags that may stand at the start of each 10 MiB chunk of a package entry's content:
// "KOCP", "KOXD" (the content is a VCDIFF diff) and "KORS", each followed by a NUL, in that order.
#include <cstddef>

inline constexpr size_t kChunkTagSize = 5;
inline constexpr size_t kTagChunkSize = 10485760;
inline constexpr char kCopyTag[kChunkTagSize + 1] = "KOCP";
inline constexpr char kDiffTag[kChunkTagSize + 1] = "KOXD";
inline constexpr char kRestTag[kChunkTagSize + 1] = "KORS";
