// The size texts: thresholds of each unit and the free space of a folder not made yet.
#include "setup/core/SpaceText.h"

#include <gtest/gtest.h>

#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

TEST(SpaceTextTest, EachUnitStartsAboveItsThreshold) {
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0Byte"},
        {1024, L"1024Byte"},
        {1025, L"1.00KB"},
        {1536, L"1.50KB"},
        {1048576, L"1024.00KB"},
        {1048577, L"1.00MB"},
        {1073741824, L"1024.00MB"},
        {1073741825, L"1.00GB"},
        {10737418240ull, L"10.00GB"},
        {5497558138880ull, L"5120.00GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
    }
}

TEST(SpaceTextTest, TheFreeSpaceOfAFolderNotMadeYetIsThatOfItsNearestFolder) {
    const std::wstring sandbox = plat::Utf8ToWide(SandboxDir().string());
    const std::wstring text = GetDriveFreeSpace(sandbox + L"/not/made/Velmora");
    EXPECT_FALSE(text.empty());
    // Other programs write meanwhile, so only the unit is compared.
    EXPECT_EQ(text.back(), GetDriveFreeSpace(sandbox).back());
    EXPECT_EQ(GetDriveFreeSpace(L""), L"");
    EXPECT_EQ(GetDriveFreeSpace(L"C:\\Velmora"), L"");  // no drives on this platform
}

}  // namespace
}  // namespace velmora::test
