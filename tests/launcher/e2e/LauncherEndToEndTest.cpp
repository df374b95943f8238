// Launcher.exe in a fresh install folder against the loopback server: the starter makes and runs
// its working copy, the self patch replaces the launcher's files and restarts it, the game is
// installed and patched to the newest version, and the start button starts the game from
// "..\client" with the launcher's argument text; then the launcher ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/base/FolderLock.h"
#include "platform/base/Process.h"
#include "telemetry/BiPost.h"
#include "tests/Procedure/EndToEndSupport.h"
#include "tests/launcher/e2e/LauncherEndToEndSupport.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The processes that run a program file of the launcher folder.
size_t LauncherProcesses(const fs::path& folder) {
    const std::string absolute = fs::absolute(folder).string();
    size_t count = 0;
    for (const plat::ProcessInfo& process : plat::ListProcesses()) {
        count += process.exePath == absolute + "/Launcher.exe" || process.exePath == absolute + "/Launch.bin";
    }
    return count;
}

bool EventSent(LoopbackServer& server, const std::string& event) {
    const std::vector<RecordedRequest> requests = server.Requests();
    return std::any_of(requests.begin(), requests.end(), [&event](const RecordedRequest& request) {
        return request.method == "POST" && request.body.find(event) != std::string::npos;
    });
}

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
    for (const char* event : {"LE_UpdateSelfSuccess", "LE_UpdateSelfNoNeed", "LE_InstallSuccess",
                              "LE_GamePatchNoNeed", "LE_GameStartSuccess"}) {
        EXPECT_TRUE(EventSent(run.Server(), event)) << event;
    }
    EXPECT_NE(logs.find("start game patch= ..\\client ,cmdline =..\\client\\Velmora.exe -runbin "),
              std::string::npos);
}

// Five starts in the same second, through the self patch and its restart: one launcher runs the
// whole way; the others end at once and leave its log, its working copy and its window alone.
TEST(LauncherEndToEndTest, OfFiveStartsAtOnceOneRunsAndTheOthersTouchNothing) {
    LauncherRun run;
    const std::string program =
        plat::QuoteArgument(fs::absolute(run.LauncherFolder() / "Launcher.exe").string());
    std::vector<std::unique_ptr<plat::Process>> starters;
    for (int i = 0; i < 5; ++i) {
        starters.push_back(plat::CreateProcess(program, fs::absolute(run.LauncherFolder()).string()));
        ASSERT_NE(starters.back(), nullptr);
    }
    for (const auto& starter : starters) {
        EXPECT_EQ(starter->Wait(30000), plat::kWaitObject0);
    }
    // The one launcher patched itself, restarted, installed and patched the game: it is ready.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!EventSent(run.Server(), "LE_GamePatchNoNeed") && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(EventSent(run.Server(), "LE_GamePatchNoNeed")) << run.Logs();
    EXPECT_EQ(LauncherProcesses(run.LauncherFolder()), 1u) << run.Logs();

    // The starter's two lines went to the backup with its rotation, the copy's and the restarted
    // window's to the fresh log; no other start wrote, rotated or copied anything.
    const std::string logs = run.Logs();
    EXPECT_EQ(Occurrences(logs, "KoLauncher start!"), 3u) << logs;
    EXPECT_EQ(Occurrences(logs, "runbin: 0"), 1u) << logs;
    EXPECT_EQ(Occurrences(logs, "could not be replaced"), 0u) << logs;
    EXPECT_NE(logs.find("NM_LAUNCHER_SELF_PATCH_DONE"), std::string::npos);
}

// What a start of the launcher would find now, without keeping the lock when it is free.
plat::FolderLockResult FolderState(const std::string& folder) {
    std::unique_ptr<plat::FolderLock> lock;
    return plat::TakeFolderLock(folder, &lock);
}

// The user closes the launcher and starts it again at once. The earlier process winds down for
// seconds after its window closed (its telemetry gets no answer, so it waits for its events):
// the new start waits for it to end, then runs.
TEST(LauncherEndToEndTest, AStartRightAfterTheWindowClosedWaitsForTheEndingLauncherThenRuns) {
    LauncherRun run;
    FaultRule unanswered;
    unanswered.body = "0";
    unanswered.stallAfterBytes = 0;
    run.Server().SetRule(kBiServicePath, unanswered);
    const std::string folder = fs::absolute(run.LauncherFolder()).string();
    ASSERT_TRUE(run.Start());
    // The game's start closes the window; the process still holds the folder.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (FolderState(folder) != plat::FolderLockResult::kHeldByEnding &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(FolderState(folder), plat::FolderLockResult::kHeldByEnding) << run.Logs();
    ASSERT_EQ(run.WaitForGameRecord(30).size(), 2u) << run.Logs();

    // The starter ends once it has started its working copy, after the earlier launcher ended.
    ASSERT_TRUE(run.Start(false));
    EXPECT_FALSE(plat::IsProgramFileRunning(folder + "/Launcher.exe")) << "the earlier launcher still runs";
    // Its working copy holds the folder, at work (from its first moment, once it has set its mark).
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (FolderState(folder) != plat::FolderLockResult::kHeldElsewhere &&
           std::chrono::steady_clock::now() < ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(FolderState(folder), plat::FolderLockResult::kHeldElsewhere) << run.Logs();
    EXPECT_TRUE(plat::IsProgramFileRunning(folder + "/Launch.bin")) << run.Logs();
}

// The user opens the launcher while it works (its self patch waits for the server): the new start
// reaches the running window, which comes forward, and ends at once with success, touching
// nothing. A holder of the folder that is no launcher answers nobody: that start fails.
TEST(LauncherEndToEndTest, AStartWhileALauncherWorksCallsItsWindowForwardAndEnds) {
    LauncherRun run;
    const std::string folder = fs::absolute(run.LauncherFolder()).string();
    {
        std::unique_ptr<plat::FolderLock> notALauncher;
        ASSERT_EQ(plat::TakeFolderLock(folder, &notALauncher), plat::FolderLockResult::kTaken);
        EXPECT_EQ(run.StartAgain(), 1);
    }

    FaultRule stall;
    stall.stallAfterBytes = 0;
    run.Server().SetRule("/LauncherVersion/version", stall);
    ASSERT_TRUE(run.Start(false));
    // The window has opened before its self patch asks the server.
    ASSERT_TRUE(run.Server().WaitUntilStalled(std::chrono::seconds(120))) << run.Logs();
    const size_t starts = Occurrences(run.Logs(), "KoLauncher start!");
    EXPECT_EQ(run.StartAgain(), 0) << run.Logs();
    EXPECT_EQ(Occurrences(run.Logs(), "KoLauncher start!"), starts) << "the new start wrote to the log";
    EXPECT_EQ(LauncherProcesses(run.LauncherFolder()), 1u);
    run.Server().ReleaseStalls();
}

}  // namespace
}  // namespace velmora::test
