// The uninstall entry: its 14 values in their order, quoting, and what lands in the machine hive.
#include "setup/core/UninstallEntry.h"

#include <gtest/gtest.h>

#include "platform/base/Registry.h"
#include "telemetry/BuildSettings.h"

namespace velmora::test {
namespace {

// Opens the key anew on each call, so a test sees what is stored at that moment. The two marker
// texts tell a missing key from a key that lacks this value; a failed check then shows which of
// the two happened.
std::wstring ReadValue(const std::wstring& name) {
    plat::RegKeyPtr key;
    if (plat::RegOpenKey(plat::Hive::LocalMachine, UninstallEntryKeyPath(), plat::kKeyWow64_32Key, key) !=
        0) {
        return L"<no key>";
    }
    std::wstring value;
    return key->GetString(name, value) == 0 ? value : L"<none>";
}

TEST(UninstallEntryTest, FourteenValuesInTheirOrderWithQuotedPrograms) {
    // The space in the folder makes quoting matter: the two command lines, UninstallString and
    // ModifyPath, quote the program, while DisplayIcon and the plain paths stay bare.
    const std::wstring folder = L"/home/player/My Games/Velmora";
    const std::vector<UninstallValue> expected = {
        {L"DisplayName", L"Velmora"},
        {L"DisplayIcon", L"/home/player/My Games/Velmora/Launcher/Launcher.exe"},
        {L"DisplayVersion", L"1.0.0"},
        {L"InstallLocation", folder},
        {L"InstallDate", L"2024-5-1"},
        {L"LinkName", L"Velmora"},
        {L"Publisher", L"Norvane"},
        {L"UninstallString", L"\"/home/player/My Games/Velmora/Launcher/Uninstall.exe\""},
        {L"LauncherName", L"Velmora"},
        {L"LauncherPath", L"/home/player/My Games/Velmora/Launcher"},
        {L"LauncherRun", L"Launcher.exe"},
        {L"GamePath", L"client"},
        {L"ModifyPath", L"\"/home/player/My Games/Velmora/Launcher/Launcher.exe\" -repair"},
        {L"GameRun", L"Velmora.exe"},
    };
    // A one-digit month and day show that InstallDate is not zero-padded: 2024, 5, 1 gives
    // 2024-5-1.
    plat::LocalTime date{};
    date.year = 2024;
    date.month = 5;
    date.day = 1;
    ResetBuildSettings();
    EXPECT_EQ(UninstallValues(folder, date), expected);
    EXPECT_EQ(
        UninstallEntryKeyPath(),
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5C0A9D21-7B44-4E18-A3F6-0D92E1B7C435}");
}

TEST(UninstallEntryTest, WritingTwiceRewritesEveryValueWithTodaysDate) {
    // Holds only while nothing has written the key yet, so it has to come before the first write.
    EXPECT_EQ(ReadValue(L"DisplayName"), L"<no key>");
    EXPECT_TRUE(WriteUninstallEntry(L"/srv/old/Velmora"));
    EXPECT_TRUE(WriteUninstallEntry(L"/srv/games/Velmora"));
    const plat::LocalTime today = plat::GetLocalTime();
    // The two writes name different folders, so any value left from the first that depends on the
    // folder fails here.
    for (const UninstallValue& value : UninstallValues(L"/srv/games/Velmora", today)) {
        EXPECT_EQ(ReadValue(value.first), value.second) << "value " << value.first.size();
    }
    EXPECT_EQ(ReadValue(L"InstallLocation"), L"/srv/games/Velmora");
}

TEST(UninstallEntryTest, WriteRegStringRefusesEmptyNames) {
    EXPECT_FALSE(WriteRegString(L"", L"x", L"y"));
    EXPECT_FALSE(WriteRegString(UninstallEntryKeyPath(), L"", L"y"));
    // The same key with a non-empty name succeeds, which ties the refusal above to the empty name
    // alone.
    EXPECT_TRUE(WriteRegString(UninstallEntryKeyPath(), L"x", L"y"));
    EXPECT_EQ(ReadValue(L"x"), L"y");
}

}  // namespace
}  // namespace velmora::test
