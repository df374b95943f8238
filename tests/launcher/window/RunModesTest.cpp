// The main window's run: the reactions to the procedures' and the patch engine's messages, the
// 10 % rule, the mode table, the questions, the deferred and refused starts and the restart.
#include <filesystem>
#include <fstream>

#include "Procedure/ProcedureMessages.h"
#include "engine/patch/PatchMessages.h"
#include "tests/launcher/window/LauncherDlgFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using EventList = std::vector<std::pair<std::wstring, std::wstring>>;

// What the recorder notes for a started procedure: its kind, a space and the URL it was given.
// Comparing the whole text checks both that the right procedure was started and that it got its
// own address.
constexpr const char* kPatchUrl = "patch http://127.0.0.1:9/up";
constexpr const char* kRepairUrl = "repair http://127.0.0.1:9/rp";
constexpr const char* kInstallUrl = "install http://127.0.0.1:9/in";

TEST_F(LauncherDlgTest, OpeningStartsTheSelfPatch) {
    Open();
    // The order counts: the procedures are set up before the self patch is started.
    EXPECT_EQ(procedures.calls, (std::vector<std::string>{"init", "self"}));
    EXPECT_EQ(dialog->Mode(), MODE_SELF_PATCH);
    EXPECT_FALSE(plat::IsWindowEnabled(plat::GetDlgItem(hwnd, CWQLauncherDlg::kStartButton)));
    for (uint32_t id = 1011; id <= 1021; ++id) {
        EXPECT_EQ(Label(id), L"") << id;
    }
    EXPECT_EQ(dialog->Progress().GetUpper(), 100);
    EXPECT_EQ(dialog->Progress().GetPos(), 1);  // position 0 is clamped to the range's 1
}

// Which event each mode sends for the mode-dependent reactions (empty: none).
TEST_F(LauncherDlgTest, ModeDependentEvents) {
    struct Row {
        const char* name;
        std::function<void(LauncherDlgTest&)> send;
        // Indexed by the mode's number, so the entries have to stay in the order of the enum, and
        // a new mode needs an entry in each row.
        std::vector<std::wstring> byMode;  // MODE_SELF_PATCH .. MODE_READY
    };
    const Row rows[] = {
        {"new version",
         [](LauncherDlgTest& t) { t.SendText(WM_PROC_NEW_VERSION, "2.0"); },
         {L"LE_UpdateSelfVersion", L"", L"LE_RPInstallVersion", L"LE_GamePatchVersion",
          L"LE_GameRepaireVersion", L""}},
        {"file step",
         [](LauncherDlgTest& t) {
             // The count has to come first, as the percent is taken from it. Step 4 of file 1 of 1
             // is 100 %, enough for the 10 % rule to let an event through.
             t.Send(WM_PROC_REPAIR_FILE_COUNT, 1);
             t.Send(WM_PROC_REPAIR_FILE_STEP, 4, 1);
         },
         {L"LE_UpdateSelfDown", L"", L"LE_RPInstallDown", L"LE_GamePatchDown", L"LE_GameRepaireDown", L""}},
        {"patch bytes",
         [](LauncherDlgTest& t) {
             // 50 of 100 bytes is 50 %, past the first 10 %, so a mode that reports its download
             // sends exactly one event.
             t.SendText(WM_PROC_PATCH_TOTAL, nullptr, "100");
             t.SendText(WM_PROC_PATCH_BYTES, nullptr, "50");
         },
         {L"", L"", L"", L"LE_GamePatchDown", L"", L""}},
        {"install bytes",
         [](LauncherDlgTest& t) {
             t.SendText(WM_PROC_INSTALL_TOTAL, nullptr, "100");
             t.SendText(WM_PROC_INSTALL_BYTES, nullptr, "50");
         },
         {L"LE_CPDownPage", L"LE_CPDownPage", L"LE_CPDownPage", L"LE_CPDownPage", L"LE_CPDownPage",
          L"LE_CPDownPage"}},
        {"repair start",
         [](LauncherDlgTest& t) { t.Send(WM_PROC_REPAIR_START); },
         {L"", L"", L"LE_StartRPInstall", L"", L"LE_StartRepire", L""}},
        {"repair no need",
         [](LauncherDlgTest& t) { t.Send(WM_PROC_REPAIR_NO_NEED); },
         {L"", L"", L"LE_RPInstallNoneed", L"", L"LE_GameRepaireNoneed", L""}},
    };
    for (const Row& row : rows) {
        for (int mode = MODE_SELF_PATCH; mode <= MODE_READY; ++mode) {
            SCOPED_TRACE(testing::Message() << row.name << " in mode " << mode);
            // A fresh window for each pair of row and mode: the percent last reported and the mode
            // that a message leaves behind would otherwise change what the next pair sends.
            dialog.reset();
            Open();
            Reach(static_cast<LauncherMode>(mode));
            row.send(*this);
            const std::wstring& expected = row.byMode[static_cast<size_t>(mode)];
            // An empty entry means that no event is sent at all, which is an empty list and not a
            // list with one empty name.
            EXPECT_EQ(EventNames(),
                      expected.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{expected});
        }
    }
}

TEST_F(LauncherDlgTest, TheTenPercentRule) {
    Open();
    Reach(MODE_PATCH);
    SendText(WM_PROC_PATCH_TOTAL, nullptr, "10000");
    // Of 10000 bytes these are 9.99, 10.00, 15.30, 19.99 and 20.50 %. The first event needs 10 %,
    // and the next needs ten more than the one sent at 10, so only 1000 and 2050 send one.
    for (const char* done : {"999", "1000", "1530", "1999", "2050"}) {
        SendText(WM_PROC_PATCH_BYTES, nullptr, done);
    }
    EXPECT_EQ(Events(), (EventList{{L"LE_GamePatchDown", L"10.00"}, {L"LE_GamePatchDown", L"20.50"}}));
    EXPECT_EQ(Label(1020), L"20.50%");
    // The bar takes whole percents: 20.50 is shown as 20.
    EXPECT_EQ(dialog->Progress().GetPos(), 20);

    // A new patch step starts the events again; a jump sends one event, the next comes at 67.
    ClearRecords();
    Send(WM_PROC_PATCH_DOWNLOAD);
    SendText(WM_PROC_PATCH_TOTAL, nullptr, "100000");
    // 57.12 % is sent at once, without events for the tens it jumped over. The next is due ten
    // above the whole percent 57, so 66.99 stays silent and 67.00, though less than ten above
    // 57.12, is sent.
    for (const char* done : {"57123", "66999", "67000"}) {
        SendText(WM_PROC_PATCH_BYTES, nullptr, done);
    }
    EXPECT_EQ(Events(), (EventList{{L"LE_StartGamePatch", L""},
                                   {L"LE_GamePatchDown", L"57.12"},
                                   {L"LE_GamePatchDown", L"67.00"}}));
    // No total: the percent is 0.
    SendText(WM_PROC_PATCH_TOTAL, nullptr, "0");
    SendText(WM_PROC_PATCH_BYTES, nullptr, "5");
    EXPECT_EQ(Label(1020), L"0.00%");
}

TEST_F(LauncherDlgTest, FileStepsVersionsAndNames) {
    Open();
    Send(WM_PROC_REPAIR_FILE_COUNT, 2);
    const struct {
        int step, index;
        const wchar_t* percent;
    } steps[] = {{1, 1, L"12.50%"}, {4, 1, L"50.00%"}, {1, 2, L"62.50%"}, {4, 2, L"100.00%"}};
    // Each file has four steps and an equal share of the bar: (files before it + step / 4) / file
    // count. Step 1 of file 2 of 2 is (1 + 0.25) / 2 = 62.50 %.
    for (const auto& step : steps) {
        Send(WM_PROC_REPAIR_FILE_STEP, static_cast<plat::WPARAM>(step.step), step.index);
        EXPECT_EQ(Label(1020), step.percent);
        EXPECT_EQ(Label(1019), L"Progress: ");
        EXPECT_EQ(Label(1015), L"File: ");
    }
    EXPECT_EQ(Label(1016), L"2/2");

    // The version messages carry their text in the first parameter, while the speed and byte
    // messages carry theirs in the second, hence the nullptr in those calls.
    SendText(WM_PROC_CUR_VERSION, "");
    EXPECT_EQ(Label(1011), L"Current Version: ");
    EXPECT_EQ(Label(1012), L"Unknown");
    Send(WM_PROC_CUR_VERSION, 0);  // a null text reads as empty
    EXPECT_EQ(Label(1012), L"Unknown");
    SendText(WM_PROC_NEW_VERSION, "3.1");
    EXPECT_EQ(Label(1013), L"Update Version: ");
    EXPECT_EQ(Label(1014), L"3.1");

    // Only the part after the last backslash is shown; a name without one is shown whole.
    SendText(WM_PROC_REPAIR_FILE_NAME, "bin\\data\\a.dat");
    EXPECT_EQ(Label(1021), L"Repair:   a.dat");
    SendText(WM_PROC_REPAIR_FILE_NAME, "plain.dat");
    EXPECT_EQ(Label(1021), L"Repair:   plain.dat");

    // The text brings its own number and unit letter, and the window only appends "B/s".
    SendText(WM_PROC_SPEED, nullptr, "1.5K");
    EXPECT_EQ(Label(1017), L"Speed: ");
    EXPECT_EQ(Label(1018), L"1.5KB/s");
}

TEST_F(LauncherDlgTest, InstallProgressAndTheRemainingTime) {
    // Whole days are dropped: 90061 seconds are one day and 01:01:01, and only the latter is
    // shown. Parts below ten are padded to two digits.
    EXPECT_EQ(CWQLauncherDlg::FormatRemainingTime(86400 + 3600 + 60 + 1), L"01:01:01");
    EXPECT_EQ(CWQLauncherDlg::FormatRemainingTime(59), L"00:00:59");

    Open();
    Reach(MODE_INSTALL);
    // Sizes are shown in units of 1024: 2097152 / 1024 / 1024 = 2.0MB. The total alone already
    // sets the status and a progress of zero.
    SendText(WM_PROC_INSTALL_TOTAL, nullptr, "2097152");
    EXPECT_EQ(Label(1021), L"Downloading the game package…");
    EXPECT_EQ(Label(1020), L"0.00%(0B/2.0MB)");
    SendText(WM_PROC_INSTALL_BYTES, nullptr, "1048576");
    EXPECT_EQ(Label(1020), L"50.00%(1.0MB/2.0MB)");
    EXPECT_EQ(Label(1015), L"Time:");
    EXPECT_EQ(Label(1016), L"");

    // Without a speed the timer leaves the labels alone; with one it fills them.
    Send(plat::WM_TIMER, kRemainingTimeTimer);
    EXPECT_EQ(Label(1016), L"");
    // The timer reckons with the number in the first parameter, in bytes per second, while the
    // text in the second is for the label. Both are needed here, so SendText is not used.
    Send(WM_PROC_SPEED, 1024, reinterpret_cast<plat::LPARAM>("1.0K"));
    // The bytes of the file being received are added to those already done: 1048576 + 524288 =
    // 1572864 of 2097152, or 75 %. The 524288 left at 1024 per second take 512 seconds, which is
    // 00:08:32.
    Send(WM_PROC_FILE_BYTES, 524288, 1048576);
    Send(plat::WM_TIMER, kRemainingTimeTimer);
    EXPECT_EQ(Label(1016), L"00:08:32");
    EXPECT_EQ(Label(1020), L"75.00%(1.5MB/2.0MB)");
    Send(plat::WM_TIMER, 7);  // another timer: nothing
    EXPECT_EQ(Label(1016), L"00:08:32");

    // A package above 4 GiB: the byte count of the file being received is not cut to 32 bits.
    SendText(WM_PROC_INSTALL_TOTAL, nullptr, "10737418240");
    SendText(WM_PROC_INSTALL_BYTES, nullptr, "0");
    // 5368709120 is 5 GiB. Cut to 32 bits it would be 1 GiB, and the label would read 10 % instead
    // of 50 %.
    Send(WM_PROC_FILE_BYTES, 5368709120, 10737418240);
    Send(plat::WM_TIMER, kRemainingTimeTimer);
    EXPECT_EQ(Label(1020), L"50.00%(5.0GB/10.0GB)");
}

TEST_F(LauncherDlgTest, PatchEngineMessagesAndTheUnpackRange) {
    Open();
    Reach(MODE_INSTALL);
    PatchPhaseCounts totals{4, 4, 0, 0};
    // The message carries a pointer to a local. The labels are checked right after the call, so
    // the counts have to be read before Send returns.
    Send(WM_PATCH_PHASE_TOTALS, 0, reinterpret_cast<plat::LPARAM>(&totals));
    EXPECT_EQ(Label(1015), L"No. of Files: ");
    EXPECT_EQ(Label(1016), L"1/4");
    Send(WM_PATCH_STEP, 0, 3);
    EXPECT_EQ(Label(1020), L"75.00%");
    EXPECT_EQ(Label(1016), L"3/4");

    PatchPhaseCounts packages{7, 7, 0, 0};
    Send(WM_PATCH_INSTALL_START);
    EXPECT_EQ(Label(1021), L"Unpacking the game package…");
    Send(WM_PATCH_INSTALL_TOTALS, 0, reinterpret_cast<plat::LPARAM>(&packages));
    EXPECT_EQ(Label(1015), L"Unpacking the file: ");
    EXPECT_EQ(Label(1016), L"1/7");
    // While unpacking, the bar's range is the number of packages, so the position is the package
    // number itself and the label shows 3/7 where other phases show a percent.
    Send(WM_PATCH_INSTALL_STEP, 0, 3);
    EXPECT_EQ(Label(1020), L"3/7");
    EXPECT_EQ(dialog->Progress().GetUpper(), 7);
    EXPECT_EQ(dialog->Progress().GetPos(), 3);

    procedures.busy = true;  // the install worker still runs while the engine reports
    Send(WM_PATCH_INSTALL_DONE);
    // The range goes back to 100 for the phases that follow; left at 7, their percents would run
    // past the end of the bar.
    EXPECT_EQ(dialog->Progress().GetUpper(), 100);
    // The records were not cleared since the mode was reached, so this also shows that the steps
    // and totals above sent no event.
    EXPECT_EQ(EventNames(), std::vector<std::wstring>{L"LE_InstallSuccess"});
    EXPECT_EQ(dialog->Mode(), MODE_PATCH);
    EXPECT_EQ(Label(1021), L"Checking version...");
}

TEST_F(LauncherDlgTest, TheUpdateCheckAfterAnInstallStartsOnceTheInstallWorkerHasEnded) {
    Open();
    Reach(MODE_INSTALL);
    procedures.busy = true;
    Send(WM_PATCH_INSTALL_DONE);
    // The recorder notes refused starts too. The first entry is the attempt made while the worker
    // was busy, and the second one below is the repeat after the worker's result message.
    EXPECT_EQ(procedures.calls, std::vector<std::string>{kPatchUrl});  // refused: still busy
    EXPECT_TRUE(boxes.empty());
    procedures.busy = false;  // the worker clears busy before its result message
    Send(WM_PROC_INSTALL_DONE);
    EXPECT_EQ(procedures.calls, (std::vector<std::string>{kPatchUrl, kPatchUrl}));
    EXPECT_EQ(dialog->Mode(), MODE_PATCH);

    // The alternate download mode after a failed unpack starts the same way.
    dialog.reset();
    Open();
    Reach(MODE_INSTALL);
    procedures.busy = true;
    // Answers are queued before the message that brings up the box: 1 is OK and 2 is Cancel.
    Answer({1});
    Send(WM_PATCH_INSTALL_FAILED);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              L"The game installation has failed, do you want to use the alternate download mode?");
    // The mode changes as soon as the question is answered, although the repair procedure itself
    // was refused and still waits for the worker to end.
    EXPECT_EQ(dialog->Mode(), MODE_RP_INSTALL);
    procedures.busy = false;
    Send(WM_PROC_INSTALL_ERR_UNPACK);
    EXPECT_EQ(procedures.calls, (std::vector<std::string>{kRepairUrl, kRepairUrl}));
    // One failure gives two events, one from the engine's message and one from the worker's
    // result. The second is sent although the mode has already changed.
    EXPECT_EQ(Events(), (EventList{{L"LE_InstallByCPFail", L"unzip pageinner"},
                                   {L"LE_InstallByCPFail", L"unzip page"}}));
}

TEST_F(LauncherDlgTest, ARefusedStartIsReportedAsThatProceduresFailure) {
    constexpr const wchar_t* kRepairQuestion = L"Update failed! Repair game?";
    constexpr const wchar_t* kRepairFailed = L"Failed to repair game! Try again later!";
    constexpr const wchar_t* kAlternate =
        L"The game installation has failed, do you want to use the alternate download mode?";
    struct Row {
        LauncherMode mode;
        plat::UINT message;
        std::vector<int> answers;
        std::vector<std::wstring> boxes;
    };
    // In the first row the update check that follows a repair is refused, which counts as a failed
    // update and asks for a repair; Cancel ends the launcher. In the second the repair is accepted
    // by the user but refused by the procedures, so the repair notice follows. In the third there
    // is no game, so the refused start is the install and the alternate mode is offered.
    const Row rows[] = {
        {MODE_REPAIR, WM_PROC_REPAIR_DONE, {2}, {kRepairQuestion}},
        {MODE_PATCH, WM_PROC_PATCH_ERR_APPLY, {1}, {kRepairQuestion, kRepairFailed}},
        {MODE_SELF_PATCH, WM_PROC_SELF_NO_NEED, {2}, {kAlternate}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "message " << row.message);
        dialog.reset();
        Open();
        Reach(row.mode);
        // Without this file the launcher takes it that no game is installed, which leads the third
        // row to the install. Removing a file that is not there is no error.
        fs::remove("../GameInfo.ini");
        // Refusal is switched on only now, because opening the window starts the self patch, and a
        // refusal there would already end the launcher. It is switched off again below for the
        // next row's window.
        procedures.accept = false;
        Answer(row.answers);
        Send(row.message);
        std::vector<std::wstring> texts;
        for (const Box& box : boxes) {
            texts.push_back(box.text);
        }
        EXPECT_EQ(texts, row.boxes);
        EXPECT_EQ(dialog->CloseCount(), 1);
        procedures.accept = true;
    }
}

TEST_F(LauncherDlgTest, SelfPatchResults) {
    // No game yet: the install starts in MODE_INSTALL with the URL of launcher.ini.
    Open();
    Send(WM_PROC_SELF_START);
    EXPECT_EQ(Label(1021), L"Checking version...");
    // With no GameInfo.ini, the end of the self-patch check leads straight to the install, without
    // a question.
    Send(WM_PROC_SELF_NO_NEED);
    EXPECT_EQ(Events(), (EventList{{L"LE_UpdateSelfStart", L""},
                                   {L"LE_UpdateSelfNoNeed", L""},
                                   {L"LE_InstallWithMode", L"compression"}}));
    EXPECT_EQ(dialog->Mode(), MODE_INSTALL);
    EXPECT_EQ(procedures.calls.back(), kInstallUrl);

    // A game and "-repaire": the question; Cancel ends the launcher.
    dialog.reset();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the window looks for it.
    std::ofstream("../GameInfo.ini") << "[Version]\n";
    Open(L"-runbin -repaire", "Launch.bin -runbin -repaire");
    ClearRecords();
    Send(WM_PROC_SELF_NO_NEED);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Repair game?");
    EXPECT_EQ(dialog->CloseCount(), 1);
    // The records were cleared after opening, so the start of the self patch is not counted: the
    // question alone starts no procedure.
    EXPECT_EQ(procedures.calls.size(), 0u);

    // A failure word for each self-patch failure; the notice ends the launcher.
    const char* words[] = {"down version", "read version", "down gameinfo",  "cmp gameinfo",
                           "create dir",   "down rpfile",  "replace rpfile", "replace gameinfo"};
    // The loop relies on the eight failure messages having consecutive numbers in the order of the
    // words.
    for (plat::UINT message = WM_PROC_SELF_ERR_DOWN_VERSION; message <= WM_PROC_SELF_ERR_REPLACE_GAMEINFO;
         ++message) {
        dialog.reset();
        Open();
        ClearRecords();
        Send(message);
        // The first failure message gives index 0, "down version", and the last gives 7, "replace
        // gameinfo".
        const std::string word = words[message - WM_PROC_SELF_ERR_DOWN_VERSION];
        EXPECT_EQ(Events(), (EventList{{L"LE_UpdateSelfFail", std::wstring(word.begin(), word.end())}}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"Failed to check version update! Try again later!");
        EXPECT_EQ(boxes[0].title, L"Attention");
        EXPECT_EQ(Label(1021), L"Failed to check version update!");
        EXPECT_EQ(dialog->CloseCount(), 1);
    }
}

TEST_F(LauncherDlgTest, PatchAndRepairResults) {
    struct Row {
        plat::UINT message;
        const wchar_t* word;
        bool asks;
    };
    // Only the rows that ask lead on to a repair. The others send their event and stay in
    // MODE_PATCH, with no box and no procedure started.
    const Row rows[] = {
        {WM_PROC_PATCH_ERR_CHECK_GAMEINFO, L"check gameinfo", true},
        {WM_PROC_PATCH_ERR_CREATE_DIR, L"create dir", true},
        {WM_PROC_PATCH_ERR_PATCH_FILE, L"patch file", true},
        {WM_PROC_PATCH_ERR_CLIENT_VERSION, L"client version", false},
        {WM_PROC_PATCH_ERR_GAME_RUNNING, L"game running", false},
        {WM_PROC_PATCH_ERR_PATCH_INFO, L"down patchfile", false},
        {WM_PROC_PATCH_ERR_APPLY, L"file update", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        dialog.reset();
        Open();
        Reach(MODE_PATCH);
        Answer({1});
        Send(row.message);
        EXPECT_EQ(Events(), (EventList{{L"LE_GamePatchFail", row.word}}));
        EXPECT_EQ(boxes.size(), row.asks ? 1u : 0u);
        EXPECT_EQ(dialog->Mode(), row.asks ? MODE_REPAIR : MODE_PATCH);
        EXPECT_EQ(procedures.calls,
                  row.asks ? std::vector<std::string>{kRepairUrl} : std::vector<std::string>{});
    }

    // A repair that fetched files runs the update check; one with nothing to fetch is ready.
    dialog.reset();
    Open();
    Reach(MODE_REPAIR);
    Send(WM_PROC_REPAIR_START);
    EXPECT_EQ(Label(1021), L"Repairing game....");
    // The path back to the game: the finished repair starts the update check in MODE_PATCH, and
    // only that check's "no need" makes the window ready and enables the start button.
    Send(WM_PROC_REPAIR_DONE);
    EXPECT_EQ(EventNames(), (std::vector<std::wstring>{L"LE_StartRepire", L"LE_GameRepaireSuccess"}));
    EXPECT_EQ(procedures.calls, std::vector<std::string>{kPatchUrl});
    EXPECT_EQ(dialog->Mode(), MODE_PATCH);
    Send(WM_PROC_PATCH_NO_NEED);
    EXPECT_EQ(dialog->Mode(), MODE_READY);
    EXPECT_EQ(Label(1021), L"Update complete... Starting game...");
    EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(hwnd, CWQLauncherDlg::kStartButton)));

    // Repair failures notify and end the launcher.
    dialog.reset();
    Open();
    Reach(MODE_RP_INSTALL);
    // The same repair messages serve both repair modes; in MODE_RP_INSTALL the event has its own
    // name, while the notice keeps the repair text.
    Send(WM_PROC_REPAIR_ERR_DOWN_FILE);
    EXPECT_EQ(Events(), (EventList{{L"LE_RPInstallFail", L"down rpfile"}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Failed to repair game! Try again later!");
    EXPECT_EQ(dialog->CloseCount(), 1);
}

TEST_F(LauncherDlgTest, InstallFailuresAreEventsOnly) {
    const struct {
        plat::UINT message;
        const wchar_t* word;
    } rows[] = {
        {WM_PROC_INSTALL_ERR_DOWN_PACKAGE, L"down page"},
        {WM_PROC_INSTALL_ERR_DOWN_VERSION, L"down Verion"},
        {WM_PROC_INSTALL_ERR_READ_VERSION, L"read Verion"},
        {WM_PROC_INSTALL_ERR_CREATE_DIR, L"Create Dir"},
        {WM_PROC_INSTALL_ERR_DOWN_INFO, L"down ini"},
        {WM_PROC_INSTALL_ERR_PACKAGE_SIZE, L"get filesize"},
        {WM_PROC_INSTALL_ERR_PACKAGE_INFO, L"anayl info"},
        {WM_PATCH_INSTALL_MISSING, L"file notexist"},
    };
    // One window serves all rows, so the mode and the close count are checked across the whole
    // series: no failure may move the window on or end it for the rows after it.
    Open();
    Reach(MODE_INSTALL);
    for (const auto& row : rows) {
        ClearRecords();
        Send(row.message);
        EXPECT_EQ(Events(), (EventList{{L"LE_InstallByCPFail", row.word}}));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(dialog->Mode(), MODE_INSTALL);
    }
    EXPECT_EQ(dialog->CloseCount(), 0);
}

TEST_F(LauncherDlgTest, TheRestartLineAfterASelfPatch) {
    struct Row {
        std::wstring argumentText;
        std::string commandLine;
        std::string restart;
    };
    // The program's name is replaced and the arguments are carried over as they are, including the
    // trailing space in the first row. If the arguments ask for a repair, one more "-repaire" is
    // put in front of them, so the second row's two become three.
    const Row rows[] = {
        {L"-runbin ", "Launch.bin -runbin ", "Launcher.exe -runbin "},
        {L"-runbin -repaire -repaire", "Launch.bin -runbin -repaire -repaire",
         "Launcher.exe -repaire -runbin -repaire -repaire"},
        {L"", "Launch.bin", "Launcher.exe"},
        // Longer than any fixed buffer: carried whole.
        {L"-runbin " + std::wstring(600, L'x'), "Launch.bin -runbin " + std::string(600, 'x'),
         "Launcher.exe -runbin " + std::string(600, 'x')},
    };
    for (const Row& row : rows) {
        dialog.reset();
        Open(row.argumentText, row.commandLine);
        ClearRecords();
        Send(WM_PROC_SELF_DONE);
        // Compared as a whole list, so the restart has to happen exactly once.
        EXPECT_EQ(startedProcesses, (std::vector<std::pair<std::string, std::string>>{{row.restart, ""}}));
        EXPECT_EQ(EventNames(), std::vector<std::wstring>{L"LE_UpdateSelfSuccess"});
        EXPECT_EQ(dialog->Progress().GetPos(), 100);
        EXPECT_EQ(dialog->CloseCount(), 1);
        EXPECT_TRUE(boxes.empty());
    }

    // A restart that cannot start is told, then the launcher ends.
    dialog.reset();
    // Set before the window is opened and left so, as this is the last case of the test. The
    // launcher closes here as well, but only after the box.
    processStarts = false;
    Open();
    Send(WM_PROC_SELF_DONE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Failed to restart the launcher! Please start it again.");
    EXPECT_EQ(dialog->CloseCount(), 1);
}

}  // namespace
}  // namespace velmora::test
