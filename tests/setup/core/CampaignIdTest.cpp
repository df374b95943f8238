// The campaign id from the installer's file name, as stored and as the telemetry record carries it.
#include "setup/core/CampaignId.h"

#include <gtest/gtest.h>

#include "platform/base/Text.h"
#include "telemetry/BiRecord.h"
#include "telemetry/DeviceId.h"
#include "telemetry/RegValueText.h"

namespace velmora::test {
namespace {

std::wstring Stored() {
    std::wstring value;
    return RegReadValueText(kCampaignIdValueName, kGameRegistryKey, value) < 0 ? L"<none>" : value;
}

TEST(CampaignIdTest, SplittingKeepsOnlyNonEmptyParts) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> parts;
    };
    const Case cases[] = {
        {L"setup.a.b.c.xyz.exe", {L"setup", L"a", L"b", L"c", L"xyz", L"exe"}},
        {L"..a...b.", {L"a", L"b"}},
        {L"", {}},
        {L"plain", {L"plain"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> parts{L"before"};
        EXPECT_EQ(SplitString(c.text, L".", parts), c.parts.size());
        parts.erase(parts.begin());
        EXPECT_EQ(parts, c.parts) << plat::WideToUtf8(c.text);
    }
}

TEST(CampaignIdTest, TheFifthPartOfALongNameIsStoredEncoded) {
    struct Case {
        const wchar_t* fileName;
        const wchar_t* stored;  // after this name, following the rows above it
    };
    const Case cases[] = {
        {L"setup.exe", L"<none>"},
        {L"setup.a.b.c.exe", L"<none>"},  // five parts: nothing
        {L"setup.a.b.c.xyz.exe", L"xyz"},
        {L"setup.exe", L"xyz"},            // an earlier value stays
        {L"setup..a..b.c.q1.exe", L"q1"},  // empty parts do not count
        {L"setup.a.b.c.x&type=y.exe", L"x%26type%3Dy"},
        {L"setup.a.b.c.100%.exe", L"100%25"},
        {L"setup.a.b.c.k\u00e9y.exe", L"k%C3%A9y"},
    };
    for (const Case& c : cases) {
        SaveGclidFromFileName(c.fileName);
        EXPECT_EQ(Stored(), c.stored) << plat::WideToUtf8(c.fileName);
    }
}

TEST(CampaignIdTest, AnAmpersandInTheNameAddsNoFieldToTheRecord) {
    SaveGclidFromFileName(L"setup.a.b.c.x&appkey=0&log=y.exe");
    EXPECT_EQ(GetGclidOrPc(), std::wstring(L"gclid\x02") + L"x%26appkey%3D0%26log%3Dy");
    const std::wstring record = BuildBiRecord(L"LE_PC_InstallStart", L"");
    EXPECT_EQ(record.find(L'&'), std::wstring::npos);
    EXPECT_EQ(record.find(L'='), std::wstring::npos);
}

TEST(CampaignIdTest, TheThreadReadsTheProgramsOwnName) {
    // This test program's name has no campaign id.
    EXPECT_EQ(SaveGclidThreadProc(), 1u);
    EXPECT_EQ(Stored(), L"<none>");
}

}  // namespace
}  // namespace velmora::test
