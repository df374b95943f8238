// UTF-8 and wide text are converted by hand (every invalid sequence becomes U+FFFD); code page 936
// goes through iconv, one converter per call so that no state is shared between threads.
#include "platform/base/Text.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>

namespace plat {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos`, advancing it; invalid or overlong forms give U+FFFD and
// advance by one byte, as a reader that resynchronises on the next lead byte must.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidScalar(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

size_t OneByte(const char*) {
    return 1;
}

// The length of the (valid) UTF-8 sequence that starts with this byte.
size_t Utf8SequenceLength(const char* text) {
    unsigned char lead = static_cast<unsigned char>(*text);
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Runs iconv over the whole input; an invalid or unconvertible input sequence (of the length
// `sequenceLength` gives) becomes `replacement`, and a cut-off sequence at the end does too.
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view replacement,
                    size_t (*sequenceLength)(const char*)) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t written = 0;
    while (inLeft > 0) {
        char* dest = out.data() + written;
        size_t destLeft = out.size() - written;
        size_t result = iconv(cd, &in, &inLeft, &dest, &destLeft);
        written = out.size() - destLeft;
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: skip the sequence and put the replacement in its place.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (out.size() - written < replacement.size())
            out.resize(out.size() * 2 + replacement.size());
        out.replace(written, replacement.size(), replacement);
        written += replacement.size();
        size_t skipped = std::min(sequenceLength(in), inLeft);
        in += skipped;
        inLeft -= skipped;
    }
    out.resize(written);
    iconv_close(cd);
    return out;
}

// Whole UTF-8 (replacing invalid forms), so that iconv never meets an invalid UTF-8 byte.
std::string CleanUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        AppendUtf8(out, DecodeUtf8(utf8, pos));
    return out;
}
}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        out += static_cast<wchar_t>(DecodeUtf8(utf8, pos));
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        char32_t c = static_cast<char32_t>(w);
        AppendUtf8(out, IsValidScalar(c) ? c : kReplacement);
    }
    return out;
}

std::string WideToUtf16Le(std::wstring_view wide) {
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    const auto put = [&](char32_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    };
    for (wchar_t w : wide) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsValidScalar(c)) {
            put(kReplacement);
        } else if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
    const auto unitAt = [&](size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    std::wstring wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size() && unitAt(i + 2) >= 0xDC00 &&
            unitAt(i + 2) <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = kReplacement;
        }
        wide += static_cast<wchar_t>(unit);
    }
    return wide;
}

std::string Cp936ToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "CP936", gbk, "\xEF\xBF\xBD", OneByte);
}

std::string Utf8ToCp936(std::string_view utf8) {
    // Characters code page 936 lacks become '?', as the Windows conversion does.
    return Convert("CP936", "UTF-8", CleanUtf8(utf8), "?", Utf8SequenceLength);
}

std::wstring Cp936ToWide(std::string_view gbk) {
    return Utf8ToWide(Cp936ToUtf8(gbk));
}

namespace {
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
wchar_t FoldWide(wchar_t c) {
    // ASCII, Latin-1, Greek and Cyrillic capitals: the letters Windows folds in file and key names
    // that this system meets; no locale is consulted.
    if (c >= L'A' && c <= L'Z')
        return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}
}  // namespace

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldWide(a[i]) != FoldWide(b[i]))
            return false;
    }
    return true;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

std::wstring ToLowerWide(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        c = FoldWide(c);
    return out;
}

std::string ToLowerUtf8(std::string_view text) {
    return WideToUtf8(ToLowerWide(Utf8ToWide(text)));
}

}  // namespace plat
