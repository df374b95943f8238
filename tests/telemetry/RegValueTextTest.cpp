// Text values of the game's user-hive key.
#include <gtest/gtest.h>

#include "platform/base/Registry.h"
#include "telemetry/RegValueText.h"

namespace {

// The game's own key in the user hive, as the game itself names it.
constexpr const wchar_t* kGameKey = L"SOFTWARE\\Norvane\\Velmora";

// Returns the stored bytes exactly, including any terminator, by cutting the 1024-byte buffer to
// the length that the query reports.
std::vector<uint8_t> RawValue(const std::wstring& name, uint32_t& type) {
    plat::RegKeyPtr key;
    EXPECT_EQ(plat::RegOpenKey(plat::Hive::CurrentUser, kGameKey, 0, key), 0);
    std::vector<uint8_t> data(1024);
    uint32_t size = static_cast<uint32_t>(data.size());
    EXPECT_EQ(key->QueryValue(name, &type, data.data(), &size), 0);
    data.resize(size);
    return data;
}

TEST(RegValueText, MissingKeyOrValueGivesMinusOneAndLeavesTheTextAlone) {
    std::wstring text = L"unchanged";
    // This read comes before the test's first write, to cover the missing key. Writing another
    // value then brings the key into being, so the second read meets a key that lacks only the
    // value.
    EXPECT_EQ(RegReadValueText(L"gclidshort", kGameKey, text), -1);
    ASSERT_TRUE(RegWriteValueText(L"other", L"x", plat::kRegSz, kGameKey));
    EXPECT_EQ(RegReadValueText(L"gclidshort", kGameKey, text), -1);
    EXPECT_EQ(text, L"unchanged");
}

TEST(RegValueText, WritesTextAsUtf16WithTerminatorAndOtherTypesAsUtf8Bytes) {
    struct Case {
        const wchar_t* name;
        std::wstring text;
        uint32_t type;
        // Text values are UTF-16 with the low byte first. U+1F600 needs the surrogates D83D and
        // DE00, hence 3D D8 00 DE, and the terminator adds two zero bytes. As binary, U+00E9 is
        // the UTF-8 pair C3 A9 with no terminator.
        std::vector<uint8_t> raw;
    } cases[] = {
        {L"sz", L"ab", plat::kRegSz, {'a', 0, 'b', 0, 0, 0}},
        {L"sz-empty", L"", plat::kRegSz, {0, 0}},
        {L"sz-wide", L"\u00e9\U0001F600", plat::kRegSz, {0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {L"bin", L"DAR\x02Z", plat::kRegBinary, {'D', 'A', 'R', 2, 'Z'}},
        {L"bin-wide", L"\u00e9", plat::kRegBinary, {0xC3, 0xA9}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RegWriteValueText(c.name, c.text, c.type, kGameKey));
        uint32_t type = 0;
        EXPECT_EQ(RawValue(c.name, type), c.raw) << c.name;
        EXPECT_EQ(type, c.type);
        std::wstring text;
        // A successful read returns the value's registry type, so callers can tell it from the -1
        // of a failure.
        EXPECT_EQ(RegReadValueText(c.name, kGameKey, text), static_cast<int32_t>(c.type));
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(RegValueText, ReadsUpToTheFirstZeroAndRefusesValuesOverTwoHundredFiftySixBytes) {
    plat::RegKeyPtr key;
    // The values are set through the key itself because RegWriteValueText would add a terminator
    // to text, and these cases need raw bytes in exact lengths.
    ASSERT_EQ(plat::RegCreateKey(plat::Hive::CurrentUser, kGameKey, 0, key), 0);
    const uint8_t binaryWithZero[] = {'a', 'b', 0, 'c'};
    ASSERT_EQ(key->SetValue(L"bin0", plat::kRegBinary, binaryWithZero, sizeof binaryWithZero), 0);
    // With no zero to stop at, the read has to end at the value's length and give "xy".
    const uint8_t stringWithoutTerminator[] = {'x', 0, 'y', 0};
    ASSERT_EQ(key->SetValue(L"sz0", plat::kRegSz, stringWithoutTerminator, sizeof stringWithoutTerminator),
              0);
    // 256 bytes is the largest value accepted. It must come back whole, with no character given up
    // for a terminator, while one byte more is refused.
    std::vector<uint8_t> full(256, 'q');
    ASSERT_EQ(key->SetValue(L"full", plat::kRegBinary, full.data(), 256), 0);
    std::vector<uint8_t> tooLong(257, 'q');
    ASSERT_EQ(key->SetValue(L"long", plat::kRegBinary, tooLong.data(), 257), 0);

    std::wstring text;
    EXPECT_EQ(RegReadValueText(L"bin0", kGameKey, text), static_cast<int32_t>(plat::kRegBinary));
    EXPECT_EQ(text, L"ab");
    EXPECT_EQ(RegReadValueText(L"sz0", kGameKey, text), static_cast<int32_t>(plat::kRegSz));
    EXPECT_EQ(text, L"xy");
    EXPECT_EQ(RegReadValueText(L"full", kGameKey, text), static_cast<int32_t>(plat::kRegBinary));
    EXPECT_EQ(text, std::wstring(256, L'q'));
    // Replaces the 256 characters of the previous read, so that the check after the refused read
    // shows the text was left alone.
    text = L"kept";
    EXPECT_EQ(RegReadValueText(L"long", kGameKey, text), -1);
    EXPECT_EQ(text, L"kept");
}

}  // namespace
