#pragma once
// Text values of the game's key in the user hive, shared by the telemetry and the installer's
// campaign-id store. Any thread; each call opens and closes the key (the platform's registry is
// safe between threads and processes).
#include <cstdint>
#include <string>

// The user-hive key in which the game keeps its own preferences.
inline constexpr const wchar_t* kGameRegistryKey = L"SOFTWARE\\Norvane\\Velmora";

// Reads the value into `text` and returns its registry type; -1 when the key or the value cannot
// be read or the value is longer than 256 bytes (`text` is then unchanged). REG_BINARY data is
// taken as narrow text up to its first zero byte, any other type as UTF-16 up to its first NUL.
int32_t RegReadValueText(const std::wstring& valueName, const std::wstring& keyPath, std::wstring& text);

// Sets the value, creating the key when needed: REG_SZ as UTF-16 with its terminator, any other
// type as the text's UTF-8 bytes without terminator. True when the value was set.
bool RegWriteValueText(const std::wstring& valueName, const std::wstring& text, uint32_t valueType,
                       const std::wstring& keyPath);
