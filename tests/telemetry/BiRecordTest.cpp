// The telemetry record's 18 fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>

#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "telemetry/BiRecord.h"
#include "telemetry/DeviceId.h"
#include "telemetry/RegValueText.h"
#include "tests/support/Sandbox.h"

namespace {

// The game's own key in the user hive, as the game itself names it.
constexpr const wchar_t* kGameKey = L"SOFTWARE\\Norvane\\Velmora";

// Splits at \x01 and keeps empty fields, so n separators give n + 1 fields: "a\x01\x01b" becomes
// "a", "" and "b". Without that the count of 18 would not hold, as several fields are empty.
std::vector<std::wstring> Fields(const std::wstring& record) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (size_t end; (end = record.find(L'\x01', start)) != std::wstring::npos; start = end + 1) {
        fields.push_back(record.substr(start, end - start));
    }
    fields.push_back(record.substr(start));
    return fields;
}

TEST(BiRecord, HasEighteenFieldsInTheirOrder) {
    // An empty stored campaign counts as none and gives "pc"; any other is put behind "gclid\x02".
    // The id file's text is taken as UTF-8 with its line end kept, which is why "\r\n" is expected
    // in the field.
    struct Case {
        const char* name;
        std::optional<std::string> biIdFile;
        std::optional<std::wstring> campaign;
        std::wstring parameter;
        std::wstring expectedBiId;
        std::wstring expectedCampaign;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, L"", L"", L"pc"},
        {"empty campaign", std::nullopt, L"", L"1.0.2", L"", L"pc"},
        {"campaign and id file", "partner-7\r\n", L"spring", L"50%&x=1", L"partner-7\r\n",
         L"gclid\x02spring"},
        {"utf-8 id file", "\xC3\xA9t\xC3\xA9", std::nullopt, L"p", L"\u00e9t\u00e9", L"pc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file and the registry key outlast a case, so both are cleared first; otherwise the
        // id or campaign of one case would show up in the next.
        std::remove("wqbiID");
        if (c.biIdFile)
            velmora::test::WriteSandboxFile("work/wqbiID", *c.biIdFile);
        plat::RegDeleteTree(plat::Hive::CurrentUser, kGameKey, 0);
        if (c.campaign)
            RegWriteValueText(L"gclidshort", *c.campaign, plat::kRegSz, kGameKey);

        std::wstring record = BuildBiRecord(L"LE_LauncherStart", c.parameter);
        std::vector<std::wstring> fields = Fields(record);
        // Stops the test here on a wrong count, since the fixed positions below would read past
        // the end of a shorter list.
        ASSERT_EQ(fields.size(), 18u);  // 17 separators, none at either end
        // The time changes from run to run, so its form is checked and not its value.
        EXPECT_TRUE(
            std::regex_match(plat::WideToUtf8(fields[0]), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
        EXPECT_EQ(fields[1], GetDeviceId());
        const std::vector<std::wstring> fixed = {L"9239814763", L"0", L"0", L"pc"};
        // The end of the range is excluded: this covers fields 2 to 5, and the later one fields 7
        // to 14.
        EXPECT_EQ(std::vector<std::wstring>(fields.begin() + 2, fields.begin() + 6), fixed);
        EXPECT_EQ(fields[6], c.expectedCampaign);
        const std::vector<std::wstring> fixedAfter = {L"0x0",  L"network", L"0", L"1000",
                                                      L"v1.8", L"",        L"",  L""};
        EXPECT_EQ(std::vector<std::wstring>(fields.begin() + 7, fields.begin() + 15), fixedAfter);
        EXPECT_EQ(fields[15], c.expectedBiId);
        EXPECT_EQ(fields[16], L"LE_LauncherStart");
        EXPECT_EQ(fields[17], c.parameter);
        EXPECT_NE(record.front(), L'\x01');
    }
}

TEST(BiRecord, AnUnreadableIdFileGivesAnEmptyField) {
    // Writing a file below that name makes `wqbiID` a folder, which exists but cannot be read as a
    // file.
    velmora::test::WriteSandboxFile("work/wqbiID/inside", "a folder named wqbiID");
    EXPECT_EQ(ReadBiIdFile(), L"");
}

}  // namespace
