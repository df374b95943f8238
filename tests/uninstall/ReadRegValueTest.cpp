/*
 * Checks how ReadRegValue turns a stored registry value into text and when it gives back the
 * caller's default instead. Each test first writes raw bytes under one shared key through SetRaw,
 * then reads them back by name, so type and byte layout are chosen by the test.
 */
#include <gtest/gtest.h>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "uninstall/UninstallEntry.h"

using namespace plat;

namespace {
const std::wstring kKey = L"Software\\Velmora\\Values";

// The ASSERTs end only this helper on failure; the calling test goes on.
void SetRaw(const std::wstring& name, uint32_t type, const std::string& bytes) {
    RegKeyPtr key;
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, kKey, kKeyWow64_32Key, key), 0);
    ASSERT_EQ(key->SetValue(name, type, bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

std::string Utf16(const std::wstring& text) {
    return WideToUtf16Le(text);
}
}  // namespace

TEST(ReadRegValue, EachValueTypeAsText) {
    struct Case {
        const wchar_t* name;
        uint32_t type;
        // Held with an explicit length, since the data contains zero bytes.
        std::string bytes;
        const wchar_t* expected;
    };
    // Text sizes count the terminator: the first path is 10 characters plus 1. Bytes 2a 00 00 00
    // are little-endian 42, and four ff bytes read as signed -1. Empty data and type 11 yield the
    // default.
    const Case cases[] = {
        {L"Text", kRegSz, Utf16(std::wstring(L"C:\\Velmora\0", 11)), L"C:\\Velmora"},
        {L"Unexpanded", kRegExpandSz, Utf16(std::wstring(L"%HOME%\\x\0", 9)), L"%HOME%\\x"},
        {L"Multi", 7, Utf16(std::wstring(L"first\0second\0\0", 14)), L"first"},
        {L"Binary", kRegBinary, std::string("\x0a\xff\x00\x7f", 4), L"0AFF007F"},
        {L"Dword", kRegDword, std::string("\x2a\x00\x00\x00", 4), L"42"},
        {L"NegativeDword", kRegDword, std::string("\xff\xff\xff\xff", 4), L"-1"},
        {L"Qword", 11, std::string(8, '\x01'), L"default"},
        {L"EmptyText", kRegSz, Utf16(std::wstring(L"\0", 1)), L"default"},
        {L"EmptyBinary", kRegBinary, std::string(), L"default"},
    };
    for (const Case& c : cases)
        SetRaw(c.name, c.type, c.bytes);
    for (const Case& c : cases) {
        EXPECT_EQ(ReadRegValue(Hive::LocalMachine, kKey, c.name, L"default"), c.expected)
            << WideToUtf8(c.name);
    }
}

TEST(ReadRegValue, DefaultWithoutKeyOrValue) {
    // A readable value proves the key exists, so the defaults below come from the altered argument
    // alone.
    SetRaw(L"Present", kRegSz, Utf16(std::wstring(L"yes\0", 4)));
    EXPECT_EQ(ReadRegValue(Hive::LocalMachine, kKey, L"Present", L"d"), L"yes");
    EXPECT_EQ(ReadRegValue(Hive::LocalMachine, kKey, L"Missing", L"d"), L"d");
    EXPECT_EQ(ReadRegValue(Hive::LocalMachine, kKey + L"\\Nowhere", L"Present", L"d"), L"d");
    EXPECT_EQ(ReadRegValue(Hive::LocalMachine, L"", L"Present", L"d"), L"d");
    EXPECT_EQ(ReadRegValue(Hive::LocalMachine, kKey, L"", L"d"), L"d");
    // Key paths are found whatever their letter case.
    EXPECT_EQ(ReadRegValue(Hive::LocalMachine, L"SOFTWARE\\VELMORA\\values", L"present", L"d"), L"yes");
}
