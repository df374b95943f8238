// The start button: the runtime question and its remembered answer, the game's command line with
// the Direct3D 12 switch, the start thread's success and failure, and a second press.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Procedure/ProcedureMessages.h"
#include "launcher/window/GameRuntime.h"
#include "platform/base/Files.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "tests/launcher/window/LauncherDlgFixture.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Started = std::vector<std::pair<std::string, std::string>>;

// Either value alone can bring the switch: each row of the switch test leaves just one of the two
// in the key.
constexpr const wchar_t* kDlss = L"UserSettingType_DLSS_h2296658573";
constexpr const wchar_t* kRayTracing = L"UserSettingType_RayTracing_h205829675";

// The bytes are stored as they are under the given type, so a row can hold text as binary data. A
// failed assertion ends this helper alone, not the calling test.
void SetGameValue(const std::wstring& name, uint32_t type, const std::string& bytes) {
    plat::RegKeyPtr key;
    ASSERT_EQ(plat::RegCreateKey(plat::Hive::CurrentUser, kGameSettingsKey, 0, key), 0);
    ASSERT_EQ(key->SetValue(name, type, bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

void RegisterRuntime(const std::wstring& subKey, const std::wstring& displayName) {
    plat::RegKeyPtr key;
    ASSERT_EQ(plat::RegCreateKey(plat::Hive::LocalMachine, std::wstring(kUninstallKey32) + subKey, 0, key),
              0);
    ASSERT_EQ(key->SetString(L"DisplayName", displayName), 0);
}

class GameStartTest : public LauncherDlgTest {
protected:
    // Waits up to ten seconds for the start to end, so that boxes, events and started processes
    // are complete when the caller reads them.
    void PressStart() {
        Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kStartButton, 0));
        ASSERT_TRUE(dialog->WaitForGameStart(10000));
    }
};

TEST_F(GameStartTest, DeclinedRuntimeQuestionIsRememberedAndTheGameStarts) {
    Open();
    Reach(MODE_READY);
    Answer({2});
    PressStart();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"Attention");
    EXPECT_EQ(boxes[0].text.rfind(L"We've detected that your computer lacks", 0), 0u);
    // This stored 1 is what keeps the second start below from asking again.
    EXPECT_EQ(ReadTempCacheFlag(kVcSection, kVcDeclinedKey), 1);
    EXPECT_TRUE(fs::exists(plat::GetTempFolder() + "wqTempCacheFile"));
    EXPECT_EQ(startedProcesses, (Started{{"..\\client\\Velmora.exe -runbin ", "..\\client"}}));
    EXPECT_EQ(EventNames(), std::vector<std::wstring>{L"LE_GameStartSuccess"});
    EXPECT_EQ(dialog->CloseCount(), 1);

    // The next start asks nothing; a second press while a start runs does nothing.
    dialog.reset();
    Open();
    // Reach clears the first run's boxes and processes, so the checks below count this run alone.
    Reach(MODE_READY);
    PressStart();
    Send(plat::WM_COMMAND, plat::MAKEWPARAM(CWQLauncherDlg::kStartButton, 0));
    ASSERT_TRUE(dialog->WaitForGameStart(10000));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(startedProcesses.size(), 1u);
}

TEST_F(GameStartTest, WithoutAPrivateTemporaryFolderTheAnswerIsNotKeptAnywhere) {
    // A temporary root that is a file: no private folder can be made below it.
    std::ofstream("tmp-is-a-file") << "x";
    const std::string blocked = fs::absolute("tmp-is-a-file").string();
    const char* saved = std::getenv("TMPDIR");
    const std::string original = saved != nullptr ? saved : "";
    setenv("TMPDIR", blocked.c_str(), 1);
    Open();
    Reach(MODE_READY);
    Answer({2});
    PressStart();
    // Put back before the first assertion that can leave the test, or later tests in this process
    // would inherit the blocked folder. An assertion failing inside PressStart leaves only that
    // helper, so this line is still reached.
    setenv("TMPDIR", original.c_str(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(startedProcesses.size(), 1u);
    // Neither the launcher folder nor the game's may serve as a fallback.
    EXPECT_FALSE(fs::exists("wqTempCacheFile"));
    EXPECT_FALSE(fs::exists("../client/wqTempCacheFile"));
    EXPECT_NE(ReadWholeFile("Launch.log").find("wqTempCacheFile"), std::string::npos);
}

TEST_F(GameStartTest, TheRegisteredRuntimeIsFoundOnlyUnderABracedKey) {
    RegisterRuntime(L"NotBraced", L"Microsoft Visual C++ 2013 Redistributable (x64) - 12.0");
    EXPECT_FALSE(IsVcRuntimeInstalled());
    // The keys add up: this one is braced but names x86, so the answer stays false until {B2} adds
    // a braced x64 entry. Text after "12.0" does not spoil the match.
    RegisterRuntime(L"{A1}", L"Microsoft Visual C++ 2013 Redistributable (x86) - 12.0");
    EXPECT_FALSE(IsVcRuntimeInstalled());
    RegisterRuntime(L"{B2}", L"Microsoft Visual C++ 2013 Redistributable (x64) - 12.0.40664");
    EXPECT_TRUE(IsVcRuntimeInstalled());

    Open();
    Reach(MODE_READY);
    PressStart();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(startedProcesses.size(), 1u);
}

TEST_F(GameStartTest, TheDirect3D12Switch) {
    struct Row {
        const wchar_t* name;
        uint32_t type;
        std::string bytes;
        bool wanted;
    };
    const std::string nineteen{19, 0, 0, 0};
    // The value must be exactly 19 in whichever type it is stored: the DWORD, the bytes "19" cut
    // at their null and the UTF-16 string match, while "190", " 19" with its space and the DWORD
    // -19 do not.
    const Row rows[] = {
        {kDlss, plat::kRegDword, nineteen, true},
        {kRayTracing, plat::kRegBinary, std::string("19\0x", 4), true},
        {kDlss, plat::kRegSz,
         std::string("1\0"
                     "9\0\0\0",
                     6),
         true},
        {kDlss, plat::kRegBinary, "190", false},
        {kDlss, plat::kRegBinary, " 19", false},
        {kRayTracing, plat::kRegDword, std::string{-19, -1, -1, -1}, false},
    };
    for (const Row& row : rows) {
        // Without this, the second row's ray tracing 19 would remain and the fourth row would want
        // the switch although its own value is 190.
        plat::RegDeleteTree(plat::Hive::CurrentUser, kGameSettingsKey, 0);
        SetGameValue(row.name, row.type, row.bytes);
        EXPECT_EQ(WantsD3D12(), row.wanted) << plat::WideToUtf8(row.name) << " " << row.bytes;
    }
    std::wstring text = L"kept";
    EXPECT_EQ(ReadRegistryValueText(L"missing", kGameSettingsKey, text), -1);
    EXPECT_EQ(text, L"kept");

    // The last row's -19 for ray tracing still lies in the key; the DLSS value brings the switch
    // all the same.
    SetGameValue(kDlss, plat::kRegDword, nineteen);
    WriteTempCacheFlag(kVcSection, kVcDeclinedKey, 1);
    Open();
    Reach(MODE_READY);
    PressStart();
    EXPECT_EQ(startedProcesses, (Started{{"..\\client\\Velmora.exe -force-d3d12 -runbin ", "..\\client"}}));
}

TEST_F(GameStartTest, AGameThatCannotStartIsReportedAndTheLauncherEnds) {
    WriteTempCacheFlag(kVcSection, kVcDeclinedKey, 1);
    processStarts = false;
    processError = 2;
    // With no argument text, the expected command line ends at the program's name, without a
    // trailing space.
    Open(L"", "Launch.bin");
    Reach(MODE_READY);
    PressStart();
    EXPECT_EQ(startedProcesses, (Started{{"..\\client\\Velmora.exe", "..\\client"}}));
    EXPECT_EQ(Events(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"LE_GameStartError", L"2"}}));
    EXPECT_EQ(Label(1021), L"Failed to start the game! Try again later!");
    // The runtime question was answered beforehand, so the one box is the failure notice; with no
    // scripted answer, the hook cancels it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Failed to start the game! Try again later!");
    EXPECT_EQ(dialog->CloseCount(), 1);
}

}  // namespace
}  // namespace velmora::test
