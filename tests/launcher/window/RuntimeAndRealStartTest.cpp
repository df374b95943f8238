// The start button with its real surroundings: the runtime question answered with OK runs the
// runtime installer of the launcher folder when there is one, and a game that cannot start is
// reported with the number the platform gave for it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/window/GameRuntime.h"
#include "platform/base/Files.h"
#include "platform/base/Registry.h"
#include "tests/launcher/window/LauncherDlgFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Started = std::vector<std::pair<std::string, std::string>>;

// The runtime question's log line, as its bytes in code page 936.
constexpr const char* kQuestionLogLine =
    "\xD7\xB4\xCC\xAC"
    "333";

// The log is read in binary so its code page 936 bytes compare unchanged. A log that can't be
// opened gives an empty string, so a search for text that must be absent passes in that case too.
std::string LogText() {
    std::ifstream in("Launch.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name is appended without a separator, so this relies on the temp folder's path ending in
// one.
bool TempCacheFileExists() {
    return fs::exists(plat::GetTempFolder() + "wqTempCacheFile");
}

class RuntimeAndRealStartTest : public LauncherDlgTest {
protected:
    // A failed ASSERT returns only from this helper; the calling test still runs its own checks
    // afterwards.
    void PressStart() {
        Send(plat::WM_COMMAND, plat::MAKEWPARAM(1024, 0));
        ASSERT_TRUE(dialog->WaitForGameStart(30000));
    }
};

TEST_F(RuntimeAndRealStartTest, AnsweredWithOkTheInstallerRunsAndTheGameStartsWithoutRemembering) {
    // The case without an installer has to come first: the script written in the second round
    // stays in the folder, and so does the file it leaves behind.
    for (const bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "an installer in the launcher folder" : "no installer");
        if (shipped) {
            // It records its start in its working folder and ends; the launcher waits for it.
            std::ofstream("vcredist.exe") << "#!/bin/sh\nsleep 0.2\necho ran > vcredist-ran.txt\n";
            fs::permissions("vcredist.exe", fs::perms::owner_all);
        }
        dialog.reset();
        Open();
        Reach(MODE_READY);
        // The answer is queued before the press, because the question comes up while the start is
        // being handled.
        Answer({1});
        PressStart();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, L"Attention");
        EXPECT_EQ(boxes[0].text,
                  L"We've detected that your computer lacks the required Microsoft Visual C++ components "
                  L"required to run the game. Please click to confirm and install the required components to "
                  L"proceed!");
        // The script sleeps 0.2 seconds before it writes this file, so finding the file here shows
        // that the start waited for the script to end.
        EXPECT_EQ(fs::exists("vcredist-ran.txt"), shipped);
        // No flag file may be left after OK. The second round depends on that too, since it
        // expects the question to be asked again.
        EXPECT_FALSE(TempCacheFileExists());
        EXPECT_EQ(startedProcesses, (Started{{"..\\client\\Velmora.exe -runbin ", "..\\client"}}));
        EXPECT_EQ(EventNames(), std::vector<std::wstring>{L"LE_GameStartSuccess"});
        EXPECT_NE(LogText().find(kQuestionLogLine), std::string::npos);
    }
}

TEST_F(RuntimeAndRealStartTest, WithTheRuntimeRegisteredNothingIsAskedOrLogged) {
    plat::RegKeyPtr key;
    ASSERT_EQ(plat::RegCreateKey(plat::Hive::LocalMachine,
                                 L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{X}",
                                 0, key),
              0);
    // The subkey name {X} is a placeholder, so the test expects the runtime to be recognised by
    // its display name.
    ASSERT_EQ(key->SetString(L"DisplayName", L"Microsoft Visual C++ 2013 Redistributable (x64) - 12.0"), 0);
    Open();
    Reach(MODE_READY);
    PressStart();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(startedProcesses.size(), 1u);
    EXPECT_EQ(LogText().find(kQuestionLogLine), std::string::npos);
}

TEST_F(RuntimeAndRealStartTest, AMissingGameIsReportedWithThePlatformsFileNotFoundNumber) {
    // With this flag set the runtime question stays away, so the single box counted below can only
    // be the failure report.
    WriteTempCacheFlag("WQ_VC_Install_type", "Launcher_mxrt_pail_Loacl", 1);
    realProcessStarts = true;
    // This guards the test's premise: with a game file present, the real start could succeed.
    ASSERT_FALSE(fs::exists("../client/Velmora.exe"));
    Open(L"", "Launch.bin");
    Reach(MODE_READY);
    PressStart();
    // The 2 is the Windows error code ERROR_FILE_NOT_FOUND, passed on as text.
    EXPECT_EQ(Events(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"LE_GameStartError", L"2"}}));
    EXPECT_EQ(Label(1021), L"Failed to start the game! Try again later!");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"Attention");
    EXPECT_EQ(boxes[0].text, L"Failed to start the game! Try again later!");
    EXPECT_EQ(dialog->CloseCount(), 1);
}

}  // namespace
}  // namespace velmora::test
