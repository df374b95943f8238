/*
 * Converts text between UTF-8, wide and code page 936 form, builds the escaped form of addresses,
 * and turns byte counts into text and text into numbers. UrlEncodePath goes through GbkToUtf8
 * first, so the bytes it escapes are UTF-8 bytes, and ParseLeadingInt narrows what
 * ParseLeadingInt64 returns. Out-of-range numbers are clamped and oversized code page 936 input
 * yields a marker text, so callers get a value and no error code.
 */
#include "engine/core/TextConvert.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Text.h"

namespace {

template <typename Char>
Char* NewTextArray(const std::basic_string<Char>& text) {
    // One spare element beyond the terminator, all zeroed.
    Char* array = new Char[text.size() + 2]();
    std::memcpy(array, text.data(), text.size() * sizeof(Char));
    return array;
}

void AppendUtf8Unit(std::string& out, uint32_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits: 0x4E2D becomes E4 B8 AD.
        out += static_cast<char>(0xE0 | ((unit >> 12) & 0x0F));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

size_t Utf8UnitLength(uint32_t unit) {
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

bool KeptInUrl(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // std::strchr also finds the terminator, so a zero byte needs its own test.
    return std::strchr(":\\/.?&#@", c) != nullptr && c != '\0';
}

}  // namespace

wchar_t* Utf8ToWide(const char* utf8) {
    return NewTextArray(utf8 == nullptr ? std::wstring() : plat::Utf8ToWide(utf8));
}

char* WideToUtf8(const wchar_t* wide) {
    return NewTextArray(wide == nullptr ? std::string() : plat::WideToUtf8(wide));
}

std::string GbkToUtf8(const std::string& gbk) {
    constexpr size_t kLimit = 0x80000;
    const size_t n = gbk.size();
    // A double-byte character can grow to three UTF-8 bytes, hence 3 for every 2. At 349,524 bytes
    // this gives 524,290, past the limit of 524,288.
    const size_t space = (n / 2) * 3 + 4;
    if (n + 1 >= kLimit || space >= kLimit) {
        return "<ERR_MEMORY>";
    }
    const std::wstring wide = plat::Cp936ToWide(gbk);
    std::string out;
    out.reserve(space);
    for (wchar_t ch : wide) {
        // Code page 936 lies in the basic plane; anything beyond is not expected from it.
        const uint32_t unit = static_cast<uint32_t>(ch) > 0xFFFF ? 0xFFFD : static_cast<uint32_t>(ch);
        // Stopping before a character that would fill the space means no UTF-8 sequence is ever
        // split.
        if (unit == 0 || out.size() + Utf8UnitLength(unit) >= space) {
            break;
        }
        AppendUtf8Unit(out, unit);
    }
    return out;
}

std::string UrlEncodePath(const char* address) {
    if (address == nullptr || *address == '\0') {
        return std::string();
    }
    const std::string utf8 = GbkToUtf8(address);
    const size_t slash = utf8.size() > 8 ? utf8.find('/', 8) : std::string::npos;
    const size_t kept = slash == std::string::npos ? 0 : slash + 1;
    std::string out = utf8.substr(0, kept);
    for (size_t i = kept; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // '%' is not kept, so an address that is already escaped is escaped again: "%20" becomes
        // "%2520".
        if (KeptInUrl(c)) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            snprintf(escaped, sizeof(escaped), "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string BackslashToSlash(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        // The bytes 81 5C 5C become 81 5C 2F: the first 5C is a trail byte, the second a real
        // backslash. The unsigned type is needed for the range test on lead bytes.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == '\\') {
            out[i] = '/';
        } else if (c >= 0x81 && c <= 0xFE) {
            ++i;  // the trail byte of a double-byte character stays as it is
        }
    }
    return out;
}

std::string FormatSizeText(int64_t bytes) {
    constexpr int64_t kK = 1024;
    constexpr int64_t kM = kK * 1024;
    constexpr int64_t kG = kM * 1024;
    constexpr int64_t kT = kG * 1024;
    char text[64];
    const double x = static_cast<double>(bytes);
    // Negative counts also end here and print as plain numbers. Units are chosen before rounding,
    // so 1,048,575 prints as "1024.0K".
    if (bytes < kK) {
        snprintf(text, sizeof(text), "%lld", static_cast<long long>(bytes));
    } else if (bytes < kM) {
        snprintf(text, sizeof(text), "%.1fK", x / kK);
    } else if (bytes < kG) {
        snprintf(text, sizeof(text), "%.1fM", x / kM);
    } else if (bytes < kT) {
        snprintf(text, sizeof(text), "%.1fG", x / kG);
    } else {
        snprintf(text, sizeof(text), "%.1fT", x / kT);
    }
    return text;
}

int64_t ParseLeadingInt64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Saturated, so a huge number cannot overflow.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // With 922337203685477580 read so far, a digit 7 still fits and an 8 saturates. Later
        // digits keep the value there, and a negative number stops at -INT64_MAX.
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
            continue;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int ParseLeadingInt(const std::string& text) {
    const int64_t value = ParseLeadingInt64(text);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(value);
}
