// The main window's reactions as a user sees them: for each message the status text, the labels,
// the telemetry event and the remaining-time timer; the repair results in repair mode; the
// start-up event.
#include <chrono>
#include <map>
#include <thread>

#include "tests/launcher/window/LauncherDlgFixture.h"

namespace velmora::test {
namespace {

using EventList = std::vector<std::pair<std::wstring, std::wstring>>;
using Labels = std::map<uint32_t, std::wstring>;

constexpr uintptr_t kTimer = 512521;

// Fills the labels a reaction may empty or keep, so that both show.
void FillLabels(LauncherDlgTest& t) {
    t.SendText(0x4925, nullptr, "9K");  // WM_PROC_SPEED: 1017, 1018
    t.Send(0x493C, 0, 9);               // WM_PROC_PATCH_COUNT: 1015, 1016
    t.SendText(0x493A, nullptr, "0");   // WM_PROC_PATCH_TOTAL: 1019, 1020
    t.ClearRecords();
}

TEST_F(LauncherDlgTest, EachMessageSetsItsTextsAndItsEvent) {
    struct Row {
        const char* name;
        plat::UINT message;
        plat::LPARAM lParam;
        const wchar_t* status;  // nullptr: unchanged
        Labels labels;
        EventList events;
    };
    const Row rows[] = {
        {"WM_PATCH_UPDATE_START",
         0x4507,
         0,
         L"Updating files...",
         {{1015, L""}, {1016, L""}, {1017, L""}, {1018, L""}, {1019, L"Progress: "}, {1020, L"0%"}},
         {}},
        {"WM_PATCH_UNZIP", 0x450A, 0, L"Extracting files...", {{1016, L"1/9"}, {1018, L"9KB/s"}}, {}},
        {"WM_PATCH_ANALYSE_START", 0x4510, 0, L"Parsing update files...", {}, {}},
        {"WM_PATCH_COPY_START", 0x4511, 0, L"Overwriting update files, do not close!", {}, {}},
        {"WM_PATCH_CLEANUP", 0x4512, 0, L"Deleting temporary resources...", {}, {}},
        {"WM_PATCH_INSTALL_START", 0x4514, 0, L"Unpacking the game package…", {}, {}},
        {"WM_PATCH_INSTALL_UNZIP", 0x4516, 0, L"Unpacking the game package…", {}, {}},
        {"WM_PROC_PATCH_START", 0x4937, 0, L"Checking for updates...", {}, {{L"LE_GameCheckUpdate", L""}}},
        {"WM_PROC_PATCH_UPDATING", 0x4938, 0, L"Updating...", {}, {}},
        {"WM_PROC_PATCH_COUNT", 0x493C, 12, nullptr, {{1015, L"Downloading: "}, {1016, L"1/12"}}, {}},
        {"WM_PROC_PATCH_INDEX", 0x493D, 7, nullptr, {{1015, L"Downloading: "}, {1016, L"7/9"}}, {}},
        {"WM_PROC_INSTALL_START",
         0x4953,
         0,
         L"Downloader is launching... ",
         {},
         {{L"LE_StartCPInstall", L""}}},
        {"WM_PROC_INSTALL_COUNT", 0x4955, 5, nullptr, {{1015, L"Downloading: "}, {1016, L"1/5"}}, {}},
    };
    Open();
    Reach(MODE_PATCH);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FillLabels(*this);
        plat::SetWindowText(plat::GetDlgItem(hwnd, 1021), L"before");
        Send(row.message, 0, row.lParam);
        EXPECT_EQ(Label(1021), row.status != nullptr ? row.status : L"before");
        for (const auto& [id, text] : row.labels) {
            EXPECT_EQ(Label(id), text) << id;
        }
        EXPECT_EQ(Events(), row.events);
    }
}

// The remaining-time timer runs from the first install timer message; the unpack and the install
// failures that end the download stop it, the others leave it running. KillTimer tells whether it
// ran.
TEST_F(LauncherDlgTest, TheRemainingTimeTimerStartsOnceAndStops) {
    struct Row {
        const char* name;
        plat::UINT message;
        bool stops;
    };
    const Row rows[] = {
        {"WM_PATCH_INSTALL_START", 0x4514, true},
        {"WM_PROC_INSTALL_ERR_DOWN_PACKAGE", 0x4958, true},
        {"WM_PROC_INSTALL_ERR_DOWN_VERSION", 0x495B, false},
        {"WM_PROC_INSTALL_ERR_READ_VERSION", 0x495C, false},
        {"WM_PROC_INSTALL_ERR_CREATE_DIR", 0x495D, true},
        {"WM_PROC_INSTALL_ERR_DOWN_INFO", 0x495E, true},
        {"WM_PROC_INSTALL_ERR_PACKAGE_SIZE", 0x495F, true},
        {"WM_PROC_INSTALL_ERR_PACKAGE_INFO", 0x4960, true},
        {"WM_PATCH_UNZIP", 0x450A, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.reset();
        Open();
        Reach(MODE_INSTALL);
        Send(0x4962);  // WM_PROC_INSTALL_TIMER
        Send(row.message);
        EXPECT_EQ(plat::KillTimer(hwnd, kTimer), !row.stops);
    }
    // Started at most once per window: a second timer message after a stop does not start it.
    dialog.reset();
    Open();
    Reach(MODE_INSTALL);
    EXPECT_FALSE(plat::KillTimer(hwnd, kTimer));
    Send(0x4962);
    EXPECT_TRUE(plat::KillTimer(hwnd, kTimer));
    Send(0x4962);
    EXPECT_FALSE(plat::KillTimer(hwnd, kTimer));
}

TEST_F(LauncherDlgTest, ARepairWithNothingToFetchMakesTheWindowReady) {
    const struct {
        LauncherMode mode;
        const wchar_t* event;
    } rows[] = {{MODE_REPAIR, L"LE_GameRepaireNoneed"}, {MODE_RP_INSTALL, L"LE_RPInstallNoneed"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        dialog.reset();
        Open();
        Reach(row.mode);
        Send(0x4948);  // WM_PROC_REPAIR_START
        FillLabels(*this);
        const std::wstring status = Label(1021);
        Send(0x4951);  // WM_PROC_REPAIR_NO_NEED
        EXPECT_EQ(Events(), (EventList{{row.event, L""}}));
        EXPECT_EQ(dialog->Mode(), MODE_READY);
        EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(hwnd, 1024)));
        EXPECT_TRUE(procedures.calls.empty());  // no update check
        EXPECT_EQ(Label(1017), L"");
        EXPECT_EQ(Label(1018), L"");
        EXPECT_EQ(Label(1021), status);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(dialog->CloseCount(), 0);
    }
}

TEST_F(LauncherDlgTest, EveryRepairFailureInRepairModeIsReportedAndEndsTheLauncher) {
    const struct {
        plat::UINT message;
        const wchar_t* word;
    } rows[] = {
        {0x4949, L"down version"},   {0x494A, L"read version"},     {0x494B, L"down gameinfo"},
        {0x494C, L"cmp gameinfo"},   {0x494D, L"create dir"},       {0x494E, L"down rpfile"},
        {0x494F, L"replace rpfile"}, {0x4950, L"replace gameinfo"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        dialog.reset();
        Open();
        Reach(MODE_REPAIR);
        Send(row.message);
        EXPECT_EQ(Events(), (EventList{{L"LE_GameRepaireFail", row.word}}));
        EXPECT_EQ(Label(1021), L"Failed to repair game!");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, L"Attention");
        EXPECT_EQ(boxes[0].text, L"Failed to repair game! Try again later!");
        EXPECT_EQ(dialog->CloseCount(), 1);
        EXPECT_TRUE(procedures.calls.empty());
    }
}

TEST_F(LauncherDlgTest, TheStartEventIsSentOnceWithAnEmptyParameter) {
    Open();
    const EventList once{{L"LE_LauncherStart", L""}};
    // Sent from a thread of its own: wait for it.
    for (int i = 0; i < 1000 && AllEvents().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(AllEvents(), once);
    // The run that follows does not send it again.
    Reach(MODE_READY);
    EXPECT_EQ(AllEvents(), once);
}

// The start-up event's thread holds what the window was given: a window destroyed before a slow
// send has ended waits for it, so the recorder is never called once the window has gone.
TEST_F(LauncherDlgTest, TheWindowGoesOnlyAfterItsStartEventIsSent) {
    eventDelay = std::chrono::milliseconds(300);
    Open();
    dialog.reset();
    EXPECT_EQ(AllEvents(), (EventList{{L"LE_LauncherStart", L""}}));
}

}  // namespace
}  // namespace velmora::test
