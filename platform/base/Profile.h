#pragma once
// Profile (INI) files with the GetPrivateProfileString family's rules: section and key names
// compare case-insensitively, values are trimmed and one pair of surrounding quotes is removed,
// lines starting with ';' are comments, a missing file, section or key gives the default, and
// the result is cut to the caller's buffer size (size - 1 characters and a NUL).
// The first section of a name counts, and in it the first key of a name. A null section lists
// the section names, a null key the section's keys (each followed by a NUL, the list by one
// more; a list that does not fit is cut, ends with two NULs and gives size - 2). A default loses
// its trailing blanks. GetPrivateProfileInt reads an optional sign and decimal digits: an empty
// value gives the default, a value without digits 0.
// File names are paths as in Files.h (relative to the current folder, letter case tolerated).
// Files are read as UTF-8 (a UTF-8 or UTF-16LE byte-order mark is honoured and kept on writing);
// a write keeps the file's line ends (CRLF for a new file) and every other line.
// Narrow texts are UTF-8, wide texts wchar_t. Thread-safe; a write replaces the file whole
// (written beside it, then renamed over it); a read-only file is not written (5).
#include <cstdint>
#include <string>

namespace plat {

// Copies the value (or the default) into buffer; returns the count of characters copied, without
// the NUL. Returns 0 and writes nothing when size is 0.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* fileName);
uint32_t GetPrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, uint32_t size, const wchar_t* fileName);

// The decimal number the value begins with, else the default (Win32's reading rules).
uint32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                              const char* fileName);
uint32_t GetPrivateProfileInt(const wchar_t* section, const wchar_t* key, int32_t defaultValue,
                              const wchar_t* fileName);

// Writes key=value into the section, creating file and section as needed. A null value deletes
// the key, a null key deletes the section.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
bool WritePrivateProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                               const wchar_t* fileName);

}  // namespace plat
