/*
 * Formats byte counts in binary units, and puts the free space of a volume through the same
 * formatting. A volume that cannot be read gives an empty text, never a size.
 */
#include "setup/core/SpaceText.h"

#include <cstdio>

#include "platform/base/Files.h"
#include "platform/base/Text.h"

std::wstring FormatByteSize(uint64_t bytes) {
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * 1024;
    constexpr uint64_t kGiga = kMega * 1024;
    wchar_t text[64] = {};
    constexpr size_t kChars = sizeof text / sizeof text[0];
    if (bytes > kGiga) {
        std::swprintf(text, kChars, L"%0.2fGB", static_cast<double>(bytes) / static_cast<double>(kGiga));
    } else if (bytes > kMega) {
        std::swprintf(text, kChars, L"%0.2fMB", static_cast<double>(bytes) / static_cast<double>(kMega));
    } else if (bytes > kKilo) {
        // 1536 bytes gives 1536 / 1024, shown as "1.50KB".
        std::swprintf(text, kChars, L"%0.2fKB", static_cast<double>(bytes) / static_cast<double>(kKilo));
    } else {
        // At most 1024 here, so the cast to int loses nothing.
        std::swprintf(text, kChars, L"%dByte", static_cast<int>(bytes));
    }
    return text;
}

std::wstring GetDriveFreeSpace(const std::wstring& path) {
    if (path.empty()) {
        return std::wstring();
    }
    const int64_t free = plat::GetFreeDiskSpace(plat::WideToUtf8(path));
    // Cast to unsigned, a negative failure result would show as a huge size.
    if (free < 0) {
        return std::wstring();
    }
    return FormatByteSize(static_cast<uint64_t>(free));
}
