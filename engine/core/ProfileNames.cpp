/*
 * Gets the zero-separated name list of a profile file, splits it into strings, and works out from
 * such a list how far numbered entries can reach. IndexedNameCount reads no file itself, so one
 * listing can serve several prefixes.
 */
#include "engine/core/ProfileNames.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Profile.h"
#include "platform/base/Text.h"

namespace {
constexpr size_t kFirstListSize = 64 * 1024;
constexpr size_t kMaxListSize = size_t{64} << 20;
}  // namespace

std::vector<std::string> ReadProfileNames(const char* section, const std::string& path) {
    std::vector<char> list(kFirstListSize);
    for (;;) {
        const uint32_t size = static_cast<uint32_t>(list.size());
        const uint32_t count =
            plat::GetPrivateProfileString(section, nullptr, "", list.data(), size, path.c_str());
        // A list that was cut gives size - 2.
        if (count + 2 < size || list.size() >= kMaxListSize) {
            break;
        }
        // The buffer grows by fours from 64 KiB; once it is 64 MiB, a list still cut is used as
        // far as it goes.
        list.resize(list.size() * 4);
    }
    std::vector<std::string> names;
    // An empty name marks the end of the list.
    for (const char* name = list.data(); *name != '\0'; name += std::strlen(name) + 1) {
        names.emplace_back(name);
    }
    return names;
}

int IndexedNameCount(const std::vector<std::string>& names, std::string_view prefix) {
    const std::string lowerPrefix = plat::ToLowerAscii(prefix);
    int count = 0;
    for (const std::string& name : names) {
        const std::string lower = plat::ToLowerAscii(name);
        if (lower.size() <= lowerPrefix.size() || lower.compare(0, lowerPrefix.size(), lowerPrefix) != 0) {
            continue;
        }
        const std::string digits = lower.substr(lowerPrefix.size());
        // Nine digits keep std::stoi and the plus one within int. With prefix "File", "File0"
        // gives 1, while "File07" is skipped.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
            (digits.size() > 1 && digits[0] == '0')) {
            continue;
        }
        count = std::max(count, std::stoi(digits) + 1);
    }
    return count;
}
