#pragma once
// Text conversions between UTF-8 (the narrow encoding of this platform), wide text (wchar_t)
// and code page 936. Invalid input is replaced (U+FFFD, or '?' in code page 936), never fatal.
// All functions are reentrant and change no process-wide state (no locale).
#include <string>
#include <string_view>

namespace plat {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// UTF-16 little-endian bytes (registry strings, Unicode files): a lone surrogate becomes U+FFFD;
// an odd last byte is ignored. No terminating NUL is added or removed.
std::string WideToUtf16Le(std::wstring_view wide);
std::wstring Utf16LeToWide(std::string_view bytes);

std::string Cp936ToUtf8(std::string_view gbk);
std::string Utf8ToCp936(std::string_view utf8);
std::wstring Cp936ToWide(std::string_view gbk);

// Case-insensitive comparison of ASCII letters; other bytes compare exactly.
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);
std::string ToLowerAscii(std::string_view text);
// Lower case for ASCII, Latin-1, Greek and Cyrillic letters (the case-insensitive names of files
// and registry keys); other characters are kept. Invalid UTF-8 becomes U+FFFD.
std::wstring ToLowerWide(std::wstring_view text);
std::string ToLowerUtf8(std::string_view text);

}  // namespace plat
