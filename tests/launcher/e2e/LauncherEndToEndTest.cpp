// Launcher.exe in a fresh install folder against the loopback server: the starter makes and runs
// its working copy, the self patch replaces the launcher's files and restarts it, the game is
// installed and patched to the newest version, and the start button starts the game from
// "..\client" with the launcher's argument text; then the launcher ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/Procedure/EndToEndSupport.h"
#include "tests/launcher/e2e/LauncherEndToEndSupport.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

TEST(LauncherEndToEndTest, SelfPatchRelaunchInstallPatchAndGameStart) {
    LauncherRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLauncherEnd(120)) << run.Logs();

    const std::vector<std::string> record = run.WaitForGameRecord(30);
    ASSERT_EQ(record.size(), 2u) << run.Logs();
    // The restarted launcher carries "-runbin " as its argument text, and the game receives it.
    EXPECT_EQ(record[0], "..\\client\\Velmora.exe -runbin ");
    EXPECT_EQ(fs::canonical(record[1]), fs::canonical("inst/client"));

    // The self patch brought the launcher's new file; the game is at its newest version.
    EXPECT_TRUE(fs::exists(run.LauncherFolder() / "res/notes.txt"));
    EXPECT_TRUE(fs::exists("inst/client/data/b.dat"));
    const std::string logs = run.Logs();
    EXPECT_NE(logs.find("NM_LAUNCHER_SELF_PATCH_DONE"), std::string::npos);
    // Three starts: the starter, its working copy and the restarted program, which made no copy.
    size_t starts = 0;
    for (size_t at = logs.find("KoLauncher start!"); at != std::string::npos;
         at = logs.find("KoLauncher start!", at + 1)) {
        ++starts;
    }
    EXPECT_EQ(starts, 3u) << logs;
    EXPECT_NE(logs.find("cmd line is -runbin ---"), std::string::npos);

    // The run's telemetry reached the server.
    const std::vector<RecordedRequest> requests = run.Server().Requests();
    for (const char* event : {"LE_UpdateSelfSuccess", "LE_UpdateSelfNoNeed", "LE_InstallSuccess",
                              "LE_GamePatchNoNeed", "LE_GameStartSuccess"}) {
        const bool sent =
            std::any_of(requests.begin(), requests.end(), [event](const RecordedRequest& request) {
                return request.method == "POST" && request.body.find(event) != std::string::npos;
            });
        EXPECT_TRUE(sent) << event;
    }
    EXPECT_NE(logs.find("start game patch= ..\\client ,cmdline =..\\client\\Velmora.exe -runbin "),
              std::string::npos);
}

}  // namespace
}  // namespace velmora::test
