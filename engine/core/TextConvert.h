#pragma once
// Text conversions between the encodings the launcher meets (UTF-8 narrow text, wide text,
// code page 936 server names), the wire form of download addresses and the size texts of the
// progress displays. All functions are reentrant and keep no state.
#include <cstdint>
#include <string>

// New zero-terminated arrays (new[]); the caller frees them with delete[]. A null or
// unconvertible input gives an empty text.
wchar_t* Utf8ToWide(const char* utf8);
char* WideToUtf8(const wchar_t* wide);

// Code page 936 to UTF-8; inputs of 349,524 bytes or more give "<ERR_MEMORY>".
std::string GbkToUtf8(const std::string& gbk);

// The address as sent on the wire: converted to UTF-8, scheme and host (up to the first '/' at or
// after index 8) kept, every later byte but letters, digits and ":\/.?&#@" percent-encoded.
std::string UrlEncodePath(const char* address);

// Every backslash becomes '/', except the trail byte of a code page 936 double-byte character.
std::string BackslashToSlash(const std::string& text);

// "1023", "1.5K", "1.0M", "1.0G", "1.0T": the byte-count text of the progress displays.
std::string FormatSizeText(int64_t bytes);

// The decimal number a text begins with, read like the C runtime's atoi (leading white space, one
// sign, digits up to the first other character; 0 when none); out-of-range values saturate.
int ParseLeadingInt(const std::string& text);
// The same over 64 bits, for file sizes.
int64_t ParseLeadingInt64(const std::string& text);
