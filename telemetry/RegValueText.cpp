/*
 * Reads and writes text values in the user hive, choosing the encoding by the registry type.
 * REG_BINARY carries UTF-8 and REG_SZ carries UTF-16, and the reader picks its decoder from the
 * type it finds, so callers need not know how a value was stored.
 */
#include "telemetry/RegValueText.h"

#include <algorithm>
#include <array>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"

namespace {

constexpr uint32_t kValueBufferSize = 256;

std::wstring NarrowUpToZero(const uint8_t* data, uint32_t size) {
    uint32_t length = 0;
    while (length < size && data[length] != 0)
        ++length;
    return plat::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), length));
}

// UTF-16LE units up to the first NUL (or the end), surrogate pairs joined; a lone surrogate
// becomes U+FFFD.
std::wstring Utf16UpToNul(const uint8_t* data, uint32_t size) {
    std::wstring text;
    // Steps by whole units, so an odd last byte is ignored.
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        char32_t unit = data[i] | (data[i + 1] << 8);
        if (unit == 0)
            break;
        // The pair is joined only if its second half lies wholly inside the data; a high surrogate
        // at the very end falls through to U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
            char32_t low = data[i + 2] | (data[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below, with
                // the loop's own, moves past both units.
                text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = 0xFFFD;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

}  // namespace

int32_t RegReadValueText(const std::wstring& valueName, const std::wstring& keyPath, std::wstring& text) {
    plat::RegKeyPtr key;
    if (plat::RegOpenKey(plat::Hive::CurrentUser, keyPath, 0, key) != 0 || !key)
        return -1;
    std::array<uint8_t, kValueBufferSize> data{};
    uint32_t type = 0;
    uint32_t size = kValueBufferSize;
    if (key->QueryValue(valueName, &type, data.data(), &size) != 0)
        return -1;
    // The decoders trust `size` as their bound, so it must not exceed the array.
    size = std::min(size, kValueBufferSize);
    text = type == plat::kRegBinary ? NarrowUpToZero(data.data(), size) : Utf16UpToNul(data.data(), size);
    return static_cast<int32_t>(type);
}

bool RegWriteValueText(const std::wstring& valueName, const std::wstring& text, uint32_t valueType,
                       const std::wstring& keyPath) {
    plat::RegKeyPtr key;
    if (plat::RegCreateKey(plat::Hive::CurrentUser, keyPath, 0, key) != 0 || !key)
        return false;
    if (valueType == plat::kRegSz)
        return key->SetString(valueName, text) == 0;
    std::string bytes = plat::WideToUtf8(text);
    return key->SetValue(valueName, valueType, bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
}
