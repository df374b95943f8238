#pragma once
// The most bytes a download may bring when its caller knows no size. Every such file (version
// files, file lists, the patch history, patch and install descriptions) is a small text that is
// read whole, and the list readers refuse anything of this size already.
#include <cstdint>

#include "engine/core/CryptKey.h"

inline constexpr int64_t kUnknownSizeDownloadLimit = static_cast<int64_t>(kCryptFileLimit);
