// The manager's workers: start and result messages, the one-worker rule, the debug switch, and
// the byte-count and speed messages of a running download.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Procedure/ProcedureManager.h"
#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureTypes.h"
#include "engine/core/DownloadState.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "platform/base/Clock.h"
#include "platform/base/Process.h"
#include "platform/ui/Window.h"
#include "tests/Procedure/ProcedureTestSupport.h"
#include "tests/fixtures/server/LoopbackServer.h"

namespace {

using velmora::test::LoopbackServer;
using velmora::test::ReadWorkFile;
using velmora::test::ReceivedMessage;
using velmora::test::RecordingWindow;
using velmora::test::WriteWorkFile;

constexpr uint32_t kWorkerWait = 60000;

// Passes a null main window to Init, so the test shows that the manager's own window exists and
// works without a receiver for its messages. Text set and read back goes through the default
// handling.
TEST(ProcedureManager, TheNotificationWindowLeavesOtherMessagesToTheDefaultProcedure) {
    ProcedureManager manager;
    manager.Init(nullptr, ShowMsgBox);
    ASSERT_NE(manager.NotifyWindow(), nullptr);
    EXPECT_TRUE(plat::SetWindowText(manager.NotifyWindow(), L"renamed"));
    EXPECT_EQ(plat::GetWindowText(manager.NotifyWindow()), L"renamed");
    // The manager's own message is answered with 1 here even though both parameters are zero, so
    // no download state is needed to get that answer.
    EXPECT_EQ(plat::SendMessage(manager.NotifyWindow(), WM_DOWNLOAD_STATE, 0, 0), 1);
}

TEST(ProcedureManager, DebugSwitchEndsTheSelfPatchAtOnce) {
    WriteWorkFile("launcher.ini", "[debug]\ndebug=1\n[launcher]\nlauncherUrl=http://127.0.0.1:9/none\n");
    RecordingWindow window;
    ProcedureManager manager;
    manager.Init(window.Handle(), ShowMsgBox);
    ASSERT_TRUE(manager.StartSelfPatch());
    ASSERT_TRUE(manager.WaitForWorker(kWorkerWait));
    // The worker still announces its start before the debug switch ends it. The no-need result,
    // the absent temp_launcher folder and the idle manager together show that launcherUrl was left
    // alone.
    EXPECT_EQ(window.Ids(), (std::vector<plat::UINT>{WM_PROC_SELF_START, WM_PROC_SELF_NO_NEED}));
    EXPECT_NE(ReadWorkFile("Launch.log").find("]: debug\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("temp_launcher"));
    EXPECT_FALSE(manager.IsBusy());
}

TEST(ProcedureManager, OneWorkerAtATimeAndTheNextStartsFromTheResultHandler) {
    WriteWorkFile("launcher.ini", "[debug]\ndebug=1\n");
    ProcedureManager manager;
    std::vector<bool> starts;
    // The handler calls back into the manager while a worker is inside its send, which is why
    // manager and starts are declared before the window that captures them.
    RecordingWindow window([&](const ReceivedMessage& message) {
        if (message.id == WM_PROC_SELF_START) {
            // Both calls come while the self patch is running, so both must be refused, whichever
            // kind of worker they ask for. The refused game patch must leave no message behind.
            starts.push_back(manager.StartGamePatch("http://127.0.0.1:9/refused"));
            starts.push_back(manager.StartSelfPatch());
        } else if (message.id == WM_PROC_SELF_NO_NEED) {
            // The self-patch worker still waits in this send, but no longer counts as running.
            starts.push_back(manager.StartGamePatch("http://127.0.0.1:9/none"));
        }
    });
    manager.Init(window.Handle(), ShowMsgBox);
    // Each wait covers one worker: the first ends with the self patch, the second with the game
    // patch that the handler started in the meantime.
    ASSERT_TRUE(manager.StartSelfPatch());
    ASSERT_TRUE(manager.WaitForWorker(kWorkerWait));
    ASSERT_TRUE(manager.WaitForWorker(kWorkerWait));  // the patch worker started from the handler
    EXPECT_EQ(starts, (std::vector<bool>{false, false, true}));
    // There is no ..\GameInfo.ini: the patch ends at once.
    EXPECT_EQ(window.Ids(), (std::vector<plat::UINT>{WM_PROC_SELF_START, WM_PROC_SELF_NO_NEED,
                                                     WM_PROC_PATCH_START, WM_PROC_PATCH_ERR_CHECK_GAMEINFO}));
}

TEST(ProcedureManager, RepairAnnouncesItsLaunchBeforeTheWorkerSpeaks) {
    std::filesystem::create_directories("srv");
    // The folder srv is created empty, so the server can answer requests but has no version file
    // to give, and every source fails.
    LoopbackServer server("srv");
    ASSERT_NE(server.Start(), 0);
    WriteWorkFile("launcher.ini", "[repaire]\nrepaireback1Url=" + server.BaseUrl() +
                                      "/b1\nrepaireback2Url=" + server.BaseUrl() + "/b2\n");
    RecordingWindow window;
    ProcedureManager manager;
    manager.Init(window.Handle(), ShowMsgBox);
    // The primary source comes from the argument, while the two backups come from the [repaire]
    // section written above.
    ASSERT_TRUE(manager.StartGameRepair(server.BaseUrl() + "/primary"));
    ASSERT_TRUE(manager.WaitForWorker(kWorkerWait));
    EXPECT_EQ(window.Ids(), (std::vector<plat::UINT>{WM_PROC_REPAIR_LAUNCHED, WM_PROC_REPAIR_START,
                                                     WM_PROC_REPAIR_ERR_DOWN_VERSION}));
    // Six tries on each of the three sources, primary first.
    const auto requests = server.Requests();
    // Three sources with six tries make 18 requests: 0 to 5 go to primary, 6 to 11 to b1 and 12 to
    // 17 to b2. Index 6 is therefore the first try on b1 and index 17 the last on b2.
    ASSERT_EQ(requests.size(), 18u);
    EXPECT_EQ(requests[0].path, "/primary/GameVersion/version");
    EXPECT_EQ(requests[6].path, "/b1/GameVersion/version");
    EXPECT_EQ(requests[17].path, "/b2/GameVersion/version");
}

TEST(ProcedureManager, ForwardsByteCountsAndAtMostOneSpeedPerSecond) {
    const std::string body(3 * 1024 * 1024, 'v');
    WriteWorkFile("srv/big.bin", body);
    LoopbackServer server("srv");
    velmora::test::FaultRule stall;
    stall.stallAfterBytes = 1024 * 1024;
    // The pause after the first of three MiB is longer than one second, so a second speed message
    // is due once data flows again.
    stall.stallFor = std::chrono::milliseconds(1300);
    server.SetRule("/big.bin", stall);
    ASSERT_NE(server.Start(), 0);

    RecordingWindow window;
    ProcedureManager manager;
    manager.Init(window.Handle(), ShowMsgBox);
    const uint32_t started = plat::GetTickCount();
    // DownloadFile runs to its end on this thread, so no worker is waited for and the recorded
    // messages are complete when it returns.
    ASSERT_TRUE(manager.DownloadFile((server.BaseUrl() + "/big.bin").c_str(), "big.bin", PROC_GAME_INSTALL));
    // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps during the
    // download.
    const uint32_t elapsed = plat::GetTickCount() - started;

    std::vector<ReceivedMessage> bytes;
    int speeds = 0;
    for (const ReceivedMessage& message : window.Messages()) {
        if (message.id == WM_PROC_FILE_BYTES) {
            bytes.push_back(message);
        } else if (message.id == WM_PROC_SPEED) {
            ++speeds;
            if (speeds == 1) {
                EXPECT_FALSE(bytes.empty());  // the byte counts come first
            }
        }
    }
    ASSERT_FALSE(bytes.empty());
    // The count in lParam is a running total, so the last one must equal the whole body of 3145728
    // bytes.
    EXPECT_EQ(static_cast<size_t>(bytes.back().lParam), body.size());
    EXPECT_GE(speeds, 2);  // the first notification, and one after the stall
    // One message at the start plus one for each full second: a download of 1300 ms allows 1300 /
    // 1000 + 1 = 2, and one of 2100 ms allows 3.
    EXPECT_LE(speeds, static_cast<int>(elapsed / 1000) + 1);
}

TEST(ProcedureManager, GoingAwayDuringAStalledDownloadEndsTheWorkerFirst) {
    WriteWorkFile("srv/InstallVersion/version", "1.0 and some more bytes");
    LoopbackServer server("srv");
    velmora::test::FaultRule stall;
    stall.stallAfterBytes = 1;
    server.SetRule("/InstallVersion/version", stall);
    ASSERT_NE(server.Start(), 0);
    const std::string base = server.BaseUrl();
    WriteWorkFile("launcher.ini", "[install]\ninstallback1Url=" + base + "\ninstallback2Url=" + base + "\n");

    RecordingWindow window;
    // Held by pointer so that the test can destroy the manager at a chosen moment, while the
    // window and the server are still alive.
    auto manager = std::make_unique<ProcedureManager>();
    manager->Init(window.Handle(), ShowMsgBox);
    ASSERT_TRUE(manager->StartGameInstall(base));
    bool stalled = false;
    // Up to 600 rounds of 50 ms give about 30 seconds. The wait is cut into short pieces because
    // the worker cannot get past its start message, and so never reaches the download, unless this
    // thread handles messages in between.
    for (int wait = 0; wait < 600 && !stalled; ++wait) {
        plat::RunUntilIdle();  // the worker's start message waits for this thread
        stalled = server.WaitUntilStalled(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(stalled);
    // The transfer is stopped and no further try starts, so the worker reaches its result before
    // anything it uses is freed.
    manager.reset();
    // Released only after the manager is gone, so its destruction cannot have relied on the server
    // finishing the transfer.
    server.ReleaseStalls();
    EXPECT_EQ(window.Ids(),
              (std::vector<plat::UINT>{WM_PROC_INSTALL_START, WM_PROC_INSTALL_ERR_DOWN_VERSION}));
}

TEST(ProcedureManager, RepairAsksToCloseARunningGameFirst) {
    // A copy of sleep under the game's file name gives a real running process for the repair to
    // find. Its argument keeps it alive for 60 seconds.
    std::filesystem::copy_file("/bin/sleep", "Velmora.exe");
    std::unique_ptr<plat::Process> game = plat::CreateProcess("Velmora.exe 60", "");
    ASSERT_NE(game, nullptr);
    WriteWorkFile(
        "launcher.ini",
        "[repaire]\nrepaireback1Url=http://127.0.0.1:9/b1\nrepaireback2Url=http://127.0.0.1:9/b2\n");
    RecordingWindow window;
    ProcedureManager manager;
    manager.Init(window.Handle(), ShowMsgBox);
    {
        // The watcher answers the box with 2, which declines. Its scope ends before the next
        // watcher starts, so each one counts a single box.
        velmora::test::BoxWatcher declining(2);
        EXPECT_FALSE(manager.StartGameRepair("http://127.0.0.1:9/primary"));
        EXPECT_EQ(declining.Count(), 1);
    }
    // Declining stops the repair before the launched message is sent and leaves the game
    // untouched.
    EXPECT_TRUE(window.Ids().empty());
    EXPECT_TRUE(game->IsRunning());
    {
        velmora::test::BoxWatcher confirming(1);
        ASSERT_TRUE(manager.StartGameRepair("http://127.0.0.1:9/primary"));
        EXPECT_EQ(confirming.Count(), 1);
    }
    // The limit of 30 seconds is shorter than the 60 the process would sleep, so a successful wait
    // means the confirmed repair ended it.
    EXPECT_EQ(game->Wait(30000), plat::kWaitObject0);
    ASSERT_TRUE(manager.WaitForWorker(kWorkerWait));
    EXPECT_EQ(window.Ids(), (std::vector<plat::UINT>{WM_PROC_REPAIR_LAUNCHED, WM_PROC_REPAIR_START,
                                                     WM_PROC_REPAIR_ERR_DOWN_VERSION}));
}

}  // namespace
