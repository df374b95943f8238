/*
 * Turns raw registry bytes into text and fills an UninstallEntry with it. ReadUninstallEntry
 * builds the key path once and calls ReadRegValue for each field, which opens the key anew,
 * fetches the bytes and has ValueText decode them by type. Failed reads leave a field empty, so
 * only the key error tells a missing key from an entry without values.
 */
#include "uninstall/UninstallEntry.h"

#include <cstdio>

#include "platform/base/Text.h"
#include "uninstall/UninstallKey.h"

using namespace plat;

namespace {
constexpr uint32_t kRegMultiSz = 7;

// Stored text may or may not include its terminator; both give the same result. Text holding "ab",
// a terminator and "cd" gives "ab".
std::wstring TextUpToTerminator(const std::string& bytes) {
    std::wstring text = Utf16LeToWide(bytes);
    const size_t end = text.find(L'\0');
    return end == std::wstring::npos ? text : text.substr(0, end);
}

std::wstring HexText(const std::string& bytes) {
    std::wstring text;
    for (unsigned char byte : bytes) {
        // Two digits and the terminator; the bytes 0A FF become "0AFF".
        wchar_t pair[3];
        swprintf(pair, 3, L"%02X", byte);
        text += pair;
    }
    return text;
}

std::wstring ValueText(uint32_t type, const std::string& bytes) {
    switch (type) {
        case kRegSz:
        case kRegExpandSz:
        case kRegMultiSz:
            return TextUpToTerminator(bytes);
        case kRegBinary:
            return HexText(bytes);
        case kRegDword: {
            // Too short for a number: the empty text makes ReadRegValue return its default.
            if (bytes.size() < 4)
                return std::wstring();
            uint32_t value = 0;
            // The lowest byte is stored first, so the loop runs from the last byte down: 2C 01 00
            // 00 gives 0x12C, which is 300. FF FF FF FF reads as -1 after the signed cast.
            for (int i = 3; i >= 0; --i)
                value = (value << 8) | static_cast<unsigned char>(bytes[i]);
            return std::to_wstring(static_cast<int32_t>(value));
        }
        default:
            return std::wstring();
    }
}
}  // namespace

std::wstring ReadRegValue(Hive hive, const std::wstring& keyPath, const std::wstring& valueName,
                          const std::wstring& defaultValue) {
    if (keyPath.empty() || valueName.empty())
        return defaultValue;
    RegKeyPtr key;
    // Uses the 32-bit registry view, so a 64-bit process finds the same key as a 32-bit one.
    if (RegOpenKey(hive, keyPath, kKeyWow64_32Key, key) != 0)
        return defaultValue;
    uint32_t type = 0;
    uint32_t size = 0;
    // Without a buffer this call only asks for the size; the second call fetches the bytes. A
    // value that grows in between makes the second call fail and gives the default.
    if (key->QueryValue(valueName, &type, nullptr, &size) != 0)
        return defaultValue;
    std::string bytes(size, '\0');
    if (key->QueryValue(valueName, &type, bytes.data(), &size) != 0)
        return defaultValue;
    bytes.resize(size);
    std::wstring text = ValueText(type, bytes);
    return text.empty() ? defaultValue : text;
}

UninstallEntry ReadUninstallEntry(int32_t* keyError) {
    const std::wstring path = std::wstring(kUninstallKeyPath) + L"\\" + GetUninstallKeyName();
    // This open serves only to report its result; the reads below do not depend on it.
    if (keyError != nullptr) {
        RegKeyPtr key;
        *keyError = RegOpenKey(Hive::LocalMachine, path, kKeyWow64_32Key, key);
    }
    UninstallEntry entry;
    const std::pair<const wchar_t*, std::wstring*> values[] = {
        {entry_value::kDisplayName, &entry.DisplayName},
        {entry_value::kDisplayIcon, &entry.DisplayIcon},
        {entry_value::kDisplayVersion, &entry.DisplayVersion},
        {entry_value::kInstallLocation, &entry.InstallLocation},
        {entry_value::kInstallDate, &entry.InstallDate},
        {entry_value::kLinkName, &entry.LinkName},
        {entry_value::kPublisher, &entry.Publisher},
        {entry_value::kUninstallString, &entry.UninstallString},
        {entry_value::kLauncherName, &entry.LauncherName},
        {entry_value::kLauncherPath, &entry.LauncherPath},
        {entry_value::kLauncherRun, &entry.LauncherRun},
        {entry_value::kGamePath, &entry.GamePath},
        {entry_value::kGameRun, &entry.GameRun},
        {entry_value::kModifyPath, &entry.ModifyPath},
    };
    for (const auto& [name, field] : values)
        *field = ReadRegValue(Hive::LocalMachine, path, name, L"");
    return entry;
}

// Joins without checking the parts: when both are empty the result is "\", so testing it for
// emptiness does not reveal a missing entry.
std::wstring GetLauncherExePath(const UninstallEntry& entry) {
    return entry.LauncherPath + L"\\" + entry.LauncherRun;
}

std::wstring GetGameExePath(const UninstallEntry& entry) {
    return entry.InstallLocation + L"\\" + entry.GamePath + L"\\" + entry.GameRun;
}
