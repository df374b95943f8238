// The launcher's start-up: the command-line scan, the relaunch line, the folder's lock, and the
// starter's log rotation, working copy, retries and failure box, with the waits, the process start
// and the box recorded.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/CWQLauncherApp.h"
#include "launcher/app/CommandLineScan.h"
#include "launcher/app/RelaunchLine.h"
#include "launcher/app/StartFailure.h"
#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Text.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ReadWholeFile;

// Writes a file of the current folder (the sandbox's work folder).
void WriteSandboxFile(const std::string& path, const std::string& content) {
    // Opening the stream truncates an existing file, so a second call replaces the content. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // launcher code reads it.
    std::ofstream(path, std::ios::binary) << content;
}

// The switches are found as plain substrings of the whole line, without splitting it into words.
// In "Launch.bin -runbin -repaired" the last word contains "-repaire", so both flags are set.
TEST(CommandLineScanTest, SwitchesAnywhereInTheWholeCommandLine) {
    struct Row {
        std::string commandLine;
        bool runbin;
        bool repaire;
    };
    const Row rows[] = {
        {"Launcher.exe", false, false},
        {"Launcher.exe   -runbin  -x", true, false},
        {"\"/opt/my games/Launcher.exe\"\t -repaire", false, true},
        // The program's path and longer words count too.
        {"/opt/-runbin/Launcher.exe", true, false},
        {"Launch.bin -runbin -repaired", true, true},
        // Plain, case-sensitive search.
        {"Launcher.exe -RUNBIN -Repaire", false, false},
    };
    for (const Row& row : rows) {
        // The second argument comes back widened as `argumentText` and is not searched: the flags
        // follow the first argument alone.
        const CommandLineScan scan = ScanCommandLineText(row.commandLine, "args");
        EXPECT_EQ(scan.argumentText, L"args") << row.commandLine;
        EXPECT_EQ(scan.runbin, row.runbin) << row.commandLine;
        EXPECT_EQ(scan.repaire, row.repaire) << row.commandLine;
    }
}

TEST(RelaunchLineTest, TheBlankBeforeTheArgumentTextAndTheRepairCopy) {
    // The blank after -runbin stays even when nothing follows it. Other tests here compare started
    // lines against this exact text, with the blank at the end.
    EXPECT_EQ(BuildRelaunchLine(L"", false), L"Launch.bin -runbin ");
    // With the repair flag the line is the argument text, then " -repaire ", then the argument
    // text again. The text "-repaire" therefore appears three times in all.
    EXPECT_EQ(BuildRelaunchLine(L"-repaire", true), L"Launch.bin -runbin -repaire -repaire -repaire");
    // A long argument text is carried whole, never cut.
    const std::wstring longText(600, L'x');
    EXPECT_EQ(BuildRelaunchLine(longText, true),
              L"Launch.bin -runbin " + longText + L" -repaire " + longText);
}

// Runs the real InitInstance against real files in the current folder, while the hooks of its
// environment write into the members below. The members gather entries from each application made
// in a test, so loops clear what they check. The hooks hold `this`, so an application must not be
// used after its fixture is gone.
class StarterTest : public testing::Test {
protected:
    // An application whose surroundings are recorded: waits, started lines, window runs.
    CWQLauncherApp MakeApp(const std::string& commandLine, const std::string& fileName) {
        // None of the hooks refers to `app` itself. They capture the fixture and copies of the
        // strings, so they stay valid when the application is returned by value.
        CWQLauncherApp app;
        LauncherEnvironment& environment = app.Environment();
        environment.commandLine = [commandLine] { return commandLine; };
        // As the platform gives it: the text after the program's name.
        environment.argumentText = [commandLine] {
            // In "Launch.bin -runbin " the first blank is at 10 and the next other character at
            // 11, which gives "-runbin " with its trailing blank. "Launch.bin" has no blank, both
            // searches end in npos, and the text is empty.
            const size_t start = commandLine.find_first_not_of(' ', commandLine.find(' '));
            return start == std::string::npos ? std::string() : commandLine.substr(start);
        };
        environment.moduleFileName = [fileName] { return fileName; };
        environment.sleep = [this](uint32_t milliseconds) { sleeps.push_back(milliseconds); };
        // Besides the line, this notes whether the folder was locked at the moment of the start.
        // The copy must not be started with the folder free, or another start could slip in
        // between.
        environment.startProcess = [this](const std::wstring& line, const plat::FolderLock&) {
            started.push_back(line);
            startedWhileLocked = !FolderFree();
        };
        environment.showStartFailure = [this](const std::wstring& text) { boxes.push_back(text); };
        // The answer tells the start whether the running window came forward; false makes it wait
        // and call again.
        environment.showRunningWindow = [this](const std::string& folder) {
            calledForward.push_back(folder);
            return runningWindowAnswers;
        };
        // Returns at once, which to InitInstance looks like a window that was opened and closed.
        environment.runWindow = [this](CWQLauncherApp&) { ++windows; };
        return app;
    }

    // True when the launcher folder's lock could be taken now.
    static bool FolderFree() {
        // A lock that is gained here is released again when `lock` goes out of scope, so asking
        // does not change who holds the folder.
        std::unique_ptr<plat::FolderLock> lock;
        return plat::TakeFolderLock(".", &lock) == plat::FolderLockResult::kTaken;
    }

    // One entry for each wait, in milliseconds. The waits take no real time, so the tests can
    // check long ones by count and length.
    std::vector<uint32_t> sleeps;
    std::vector<std::wstring> started;
    // Holds the state at the latest start and is not cleared between loop rounds, so it has a
    // meaning only together with a non-empty `started`.
    bool startedWhileLocked = false;
    std::vector<std::wstring> boxes;
    // The folders whose running launcher was asked to bring its window forward, and its answer.
    std::vector<std::string> calledForward;
    bool runningWindowAnswers = true;
    // Counts the runs of the default window hook. A test that replaces `runWindow` has to count
    // for itself.
    int windows = 0;
};

// The module name here is in capitals while the file on disk is "Launcher.exe": the name decides
// which role the process takes, whatever its case, and the file is copied to Launch.bin under its
// usual name.
TEST_F(StarterTest, LauncherExeInAnyCaseCopiesItselfAndStartsTheCopy) {
    WriteSandboxFile("Launcher.exe", "program");
    WriteSandboxFile("Launch.bin", "old copy");
    WriteSandboxFile("Launch.log", "previous run\n");
    WriteSandboxFile("Launch.log.bak", "older run\n");
    CWQLauncherApp app = MakeApp("/games/LAUNCHER.EXE -repaire", "LAUNCHER.EXE");
    // InitInstance returns false after a successful start as well, so its result does not tell
    // success from failure. The tests use ExitStatus and the recorded calls for that.
    EXPECT_FALSE(app.InitInstance());

    EXPECT_EQ(started, std::vector<std::wstring>{L"Launch.bin -runbin -repaire -repaire -repaire"});
    EXPECT_TRUE(startedWhileLocked) << "the copy is started with the folder's lock held";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(ReadWholeFile("Launch.bin"), "program");
    // The previous run and the starter's two lines end up in the backup; the copy starts afresh.
    const std::string backup = ReadWholeFile("Launch.log.bak");
    // rfind with position 0 tests for a prefix. As the backup begins with the previous run, the
    // "older run" text has been replaced and not appended to.
    EXPECT_EQ(backup.rfind("previous run\n", 0), 0u);
    EXPECT_NE(backup.find("WQLauncher start! cmd line is -repaire"), std::string::npos);
    EXPECT_NE(backup.find("KoLauncher start! version: 1.0.0, runbin: 0"), std::string::npos);
    EXPECT_FALSE(fs::exists("Launch.log"));
}

TEST_F(StarterTest, ACopyStepThatKeepsFailingEndsAfterTwentyRetries) {
    struct Row {
        const char* name;
        bool copyInUse;    // Launch.bin cannot be deleted
        bool shippedFile;  // Launcher.exe lies in the current folder
        bool box;          // the user is told that the launcher folder cannot be written
    };
    // The first row blocks the deletion of the old copy, the second has no Launcher.exe to copy
    // from. Both run into the same retry limit and differ only in what the user is told.
    const Row rows[] = {{"copy in use", true, true, true}, {"not the launcher folder", false, false, false}};
    for (const Row& row : rows) {
        // Clears what the row before left: after the first row Launch.bin is a folder with
        // content, which needs remove_all.
        fs::remove_all("Launch.bin");
        fs::remove("Launcher.exe");
        if (row.copyInUse) {
            // A folder that is not empty cannot be deleted as a file can, so this keeps Launch.bin
            // in place like a program that is in use.
            fs::create_directories("Launch.bin/held");
        }
        if (row.shippedFile) {
            WriteSandboxFile("Launcher.exe", "program");
        }
        sleeps.clear();
        started.clear();
        boxes.clear();
        CWQLauncherApp app = MakeApp("Launcher.exe", "Launcher.exe");
        EXPECT_FALSE(app.InitInstance()) << row.name;
        // Twenty-one waits of 100 ms make 2.1 seconds before the start gives up. A copy that
        // succeeds at the first try, as in the test above, records no wait.
        EXPECT_EQ(sleeps, std::vector<uint32_t>(21, 100)) << row.name;
        EXPECT_TRUE(started.empty()) << row.name;
        EXPECT_EQ(windows, 0) << row.name;
        // The fresh log says why, and the process ends with a failure status.
        EXPECT_NE(ReadWholeFile("Launch.log").find("Launch.bin could not be replaced"), std::string::npos)
            << row.name;
        EXPECT_NE(app.ExitStatus(), 0) << row.name;
        // The box blames the launcher folder, so it is shown only where that folder is the current
        // one. Without Launcher.exe the log and the exit status are the signs of failure.
        if (row.box) {
            ASSERT_EQ(boxes.size(), 1u) << row.name;
            EXPECT_EQ(boxes[0], FolderNotWritableText(plat::GetCurrentFolder()));
        } else {
            EXPECT_TRUE(boxes.empty()) << row.name;
        }
        // Without this the next row's search of the log could be met by the message of this row.
        fs::remove("Launch.log");
    }
}

// The three texts share one shape, a fixed beginning, the folder and a fixed end, so one loop
// checks them. The lambda for NotEndedText captures nothing, which lets it convert to the plain
// function pointer of the row.
TEST(StartFailureTest, TheBoxNamesTheFolderALongOneShortenedInItsMiddle) {
    const struct {
        std::wstring (*text)(const std::string& folder);
        const wchar_t* before;
        const wchar_t* after;
    } rows[] = {
        {FolderNotWritableText, L"The launcher folder cannot be written:\r\n",
         L"\r\nThe launcher cannot start."},
        {AlreadyRunningText, L"The launcher already runs from this folder:\r\n", L""},
        {[](const std::string& folder) { return NotEndedText(folder, 15); },
         L"The earlier launcher has not ended in 15 seconds:\r\n", L"\r\nStart it again in a moment."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::WideToUtf8(row.before));
        // A short folder is shown unchanged, with no ellipsis.
        EXPECT_EQ(row.text("/home/player/Velmora/Launcher"),
                  row.before + std::wstring(L"/home/player/Velmora/Launcher") + row.after);
        // 13 characters, 80 and 17 make a folder of 110, well above the 70 that the box shows.
        const std::string longFolder = "/home/player/" + std::string(80, 'g') + "/Velmora/Launcher";
        const std::wstring text = row.text(longFolder);
        const size_t start = std::wcslen(row.before);
        ASSERT_EQ(text.substr(0, start), row.before);
        // The sizes are unsigned: with a shorter text the subtraction below would wrap round to a
        // huge length.
        ASSERT_GE(text.size(), start + std::wcslen(row.after));
        // Cuts the fixed beginning and end away, which leaves the folder as the user sees it.
        const std::wstring shown = text.substr(start, text.size() - start - std::wcslen(row.after));
        // The 70 characters include the ellipsis. The start of the path and its last two folders
        // have to survive, as they tell the user which installation is meant.
        EXPECT_EQ(shown.size(), 70u);
        EXPECT_EQ(shown.rfind(L"/home/player/", 0), 0u);
        EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos);
        EXPECT_EQ(shown.substr(shown.size() - 17), L"/Velmora/Launcher");
    }
}

// Another launcher's hold on the folder: a lock of an open of its own, as another process has.
class OtherLauncher {
public:
    // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor does
    // not allow. The hold lasts until the object is destroyed.
    OtherLauncher() { EXPECT_EQ(plat::TakeFolderLock(".", &lock_), plat::FolderLockResult::kTaken); }

private:
    std::unique_ptr<plat::FolderLock> lock_;
};

// Tries three kinds of start, the starter, the working copy and the copy without its switch,
// against four states of the folder. The outcome has to be the same in all twelve: the running
// window is called once and no file changes.
TEST_F(StarterTest, AStartThatFindsTheFolderHeldTouchesNothing) {
    struct Folder {
        const char* name;
        // A plain function pointer, so the lambdas in the rows capture nothing and work on the
        // current folder.
        void (*make)();
    };
    // What a lock file of earlier versions may have become: none of it lets a second start in.
    const Folder folders[] = {
        {"no lock file", [] {}},
        {"Launch.lock a folder", [] { fs::create_directories("Launch.lock/inside"); }},
        {"Launch.lock a dangling link", [] { fs::create_symlink("gone", "Launch.lock"); }},
        {"Launch.lock a link to a file",
         [] {
             WriteSandboxFile("elsewhere", "");
             fs::create_symlink("elsewhere", "Launch.lock");
         }},
    };
    struct Start {
        const char* commandLine;
        const char* fileName;
    };
    const Start starts[] = {{"Launcher.exe", "Launcher.exe"},
                            {"Launch.bin -runbin ", "Launch.bin"},
                            {"Launch.bin", "Launch.bin"}};
    for (const Folder& folder : folders) {
        for (const Start& start : starts) {
            SCOPED_TRACE(testing::Message() << folder.name << ", " << start.commandLine);
            // The names may be a file, a folder or a link from the round before. remove_all deals
            // with each, removes a link and not its target, and does not mind a missing name.
            for (const char* name : {"Launch.lock", "elsewhere", "Launch.log.bak"}) {
                fs::remove_all(name);
            }
            folder.make();
            WriteSandboxFile("Launcher.exe", "program");
            WriteSandboxFile("Launch.bin", "running copy");
            WriteSandboxFile("Launch.log", "the running window's log\n");
            sleeps.clear();
            started.clear();
            calledForward.clear();
            windows = 0;
            // Taken after the files are laid out and released at the end of the round, so the next
            // round begins with a free folder.
            OtherLauncher running;
            // googletest allows one capture of standard error at a time, so each one is ended by
            // GetCapturedStderr before the next begins.
            testing::internal::CaptureStderr();
            CWQLauncherApp app = MakeApp(start.commandLine, start.fileName);
            EXPECT_FALSE(app.InitInstance());
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("A launcher already runs from " + plat::GetCurrentFolder()),
                      std::string::npos);
            // One call is enough as the window answers at once, so there is no wait and no box.
            // The status is 0 because the user gets a launcher window after all.
            EXPECT_EQ(calledForward, std::vector<std::string>{plat::GetCurrentFolder()});
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(app.ExitStatus(), 0);
            EXPECT_TRUE(sleeps.empty());
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(windows, 0);
            // The running copy still uses these files. Replacing Launch.bin or rotating Launch.log
            // would pull them from under it.
            EXPECT_EQ(ReadWholeFile("Launch.bin"), "running copy");
            EXPECT_EQ(ReadWholeFile("Launch.log"), "the running window's log\n");
            EXPECT_FALSE(fs::exists("Launch.log.bak"));
        }
    }
}

// A launcher at work whose window does not answer (it is still making it, or what listens is not
// ours) is called again for about five seconds; then the box says that it runs, and the start fails.
TEST_F(StarterTest, AStartThatCannotReachTheRunningWindowSaysSoInTheBoxAndFails) {
    WriteSandboxFile("Launcher.exe", "program");
    WriteSandboxFile("Launch.log", "the running window's log\n");
    // The default hook now answers false to each call, as if no window could be reached.
    runningWindowAnswers = false;
    OtherLauncher running;
    const struct {
        const char* commandLine;
        const char* fileName;
    } starts[] = {{"Launcher.exe", "Launcher.exe"}, {"Launch.bin -runbin ", "Launch.bin"}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.commandLine);
        calledForward.clear();
        boxes.clear();
        sleeps.clear();
        testing::internal::CaptureStderr();
        CWQLauncherApp app = MakeApp(start.commandLine, start.fileName);
        EXPECT_FALSE(app.InitInstance());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("A launcher already runs from " + plat::GetCurrentFolder()), std::string::npos);
        // 21 calls with 20 waits of 250 ms between them come to 5 seconds. There is no wait after
        // the last call, since the start then gives up.
        EXPECT_EQ(calledForward, std::vector<std::string>(21, plat::GetCurrentFolder()));
        EXPECT_EQ(sleeps, std::vector<uint32_t>(20, 250));
        EXPECT_EQ(boxes, std::vector<std::wstring>{AlreadyRunningText(plat::GetCurrentFolder())});
        EXPECT_NE(app.ExitStatus(), 0);
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(windows, 0);
        EXPECT_EQ(ReadWholeFile("Launch.log"), "the running window's log\n");
        EXPECT_FALSE(fs::exists("Launch.log.bak"));
    }
}

// A second click on the launcher's icon while it makes its window: the start calls until the
// window answers, or runs the launcher itself when the other one ended meanwhile.
TEST_F(StarterTest, AStartCallsAStartingLauncherUntilItsWindowAnswersOrItHasEnded) {
    WriteSandboxFile("Launcher.exe", "program");
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "the launcher ends" : "its window opens");
        calledForward.clear();
        boxes.clear();
        sleeps.clear();
        started.clear();
        // Held through a pointer so that the hook below can release the folder in the middle of
        // the other start.
        auto running = std::make_unique<OtherLauncher>();
        CWQLauncherApp app = MakeApp("Launcher.exe", "Launcher.exe");
        app.Environment().showRunningWindow = [&](const std::string& folder) {
            calledForward.push_back(folder);
            // The first three calls go unanswered in both rounds. The fourth either reaches the
            // window or finds that the launcher has just ended.
            if (calledForward.size() < 4) {
                return false;
            }
            if (ends) {
                // Releases the folder during the call. The call itself still fails, so the start
                // can learn of it only by trying the lock again.
                running.reset();
                return false;
            }
            return true;
        };
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app.InitInstance());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(calledForward.size(), 4u);
        // With an answer at the fourth call there are three waits, 750 ms. When the launcher ends
        // instead, the fourth call fails too and a fourth wait comes before the lock is found
        // free.
        EXPECT_EQ(sleeps, std::vector<uint32_t>(ends ? 4 : 3, 250));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(app.ExitStatus(), 0);
        if (ends) {
            // Once it has the folder the start goes on as if no launcher had been there: it says
            // nothing and starts the copy.
            EXPECT_EQ(said, "");
            EXPECT_EQ(started, std::vector<std::wstring>{L"Launch.bin -runbin "});
        } else {
            EXPECT_NE(said.find("A launcher already runs from " + plat::GetCurrentFolder()),
                      std::string::npos);
            EXPECT_TRUE(started.empty());
        }
    }
}

TEST_F(StarterTest, TheWindowProcessHoldsTheFolderForItsLife) {
    bool heldDuringTheWindow = false;
    CWQLauncherApp copy = MakeApp("Launch.bin -runbin ", "Launch.bin");
    // Looks at the lock from inside the window's run; the fixture's recorder is replaced, so
    // `windows` is not counted here.
    copy.Environment().runWindow = [&](CWQLauncherApp&) { heldDuringTheWindow = !FolderFree(); };
    EXPECT_FALSE(copy.InitInstance());
    EXPECT_TRUE(heldDuringTheWindow);
    // `copy` still exists after InitInstance has returned, and it is the application object that
    // keeps the lock. The tests below destroy that object to play the end of a process.
    EXPECT_FALSE(FolderFree()) << "the lock goes with the process, not with the window";
}

// Both parts meet a locked folder, but the start has to tell them apart: with an open window it
// calls the window and ends, with a closed one it waits for the lock and then carries on.
TEST_F(StarterTest, AStartWaitsForALauncherWhoseWindowHasClosedAndNotForOneWhoseWindowIsOpen) {
    WriteSandboxFile("Launcher.exe", "program");
    // A start while the earlier launcher's window is open ends at once.
    {
        std::string said;
        CWQLauncherApp earlier = MakeApp("Launch.bin -runbin ", "Launch.bin");
        // The second start runs inside the first one's window hook, which is the time when the
        // window counts as open.
        earlier.Environment().runWindow = [&](CWQLauncherApp&) {
            ++windows;
            testing::internal::CaptureStderr();
            CWQLauncherApp again = MakeApp("Launcher.exe", "Launcher.exe");
            EXPECT_FALSE(again.InitInstance());
            said = testing::internal::GetCapturedStderr();
        };
        EXPECT_FALSE(earlier.InitInstance());
        EXPECT_NE(said.find("A launcher already runs from " + plat::GetCurrentFolder()), std::string::npos);
        EXPECT_EQ(calledForward, std::vector<std::string>{plat::GetCurrentFolder()});
        EXPECT_TRUE(sleeps.empty());
        EXPECT_TRUE(started.empty());
        // The second application has the counting hook too, so a window of its own would have made
        // this 2.
        EXPECT_EQ(windows, 1);
    }

    // The earlier window has closed and its process winds down for a number of looks (or longer
    // than a start waits): the start waits for it, a bounded time.
    constexpr int kNeverEnds = -1;
    // 300 is the limit itself: the folder becomes free during the last wait, and the start must
    // still notice it and go on.
    for (const int endsAfterLooks : {1, 40, 300, kNeverEnds}) {
        SCOPED_TRACE(endsAfterLooks);
        sleeps.clear();
        started.clear();
        calledForward.clear();
        boxes.clear();
        windows = 0;
        fs::remove("Launch.log.bak");
        // On the heap so that the sleep hook can destroy it. Between the return of InitInstance
        // and that moment it plays a process whose window has closed but which still holds the
        // folder.
        auto earlier = std::make_unique<CWQLauncherApp>(MakeApp("Launch.bin -runbin ", "Launch.bin"));
        EXPECT_FALSE(earlier->InitInstance());
        EXPECT_FALSE(FolderFree()) << "the earlier process still holds the folder";
        // Taken before the second start, so that the comparisons below show whether that start
        // wrote to the log.
        const std::string earlierLog = ReadWholeFile("Launch.log");

        CWQLauncherApp again = MakeApp("Launcher.exe", "Launcher.exe");
        again.Environment().sleep = [&](uint32_t milliseconds) {
            sleeps.push_back(milliseconds);
            // Checked at each wait and not just at the end, as the earlier process may still be
            // writing its last lines.
            EXPECT_EQ(ReadWholeFile("Launch.log"), earlierLog)
                << "the start waits before it touches anything";
            EXPECT_TRUE(started.empty());
            // The cast to a signed type keeps the comparison with kNeverEnds simple: the count is
            // at least 1 here, so -1 does not match and the folder stays held.
            if (static_cast<int>(sleeps.size()) == endsAfterLooks) {
                earlier.reset();  // its process ends
            }
        };
        testing::internal::CaptureStderr();
        EXPECT_FALSE(again.InitInstance());
        const std::string said = testing::internal::GetCapturedStderr();
        if (endsAfterLooks == kNeverEnds) {
            // 300 waits of 50 ms are 15 seconds, the number that the message and the box name. A
            // change to either wait value has to keep the three in step.
            EXPECT_EQ(sleeps, std::vector<uint32_t>(300, 50));
            EXPECT_NE(said.find("The launcher that ran from " + plat::GetCurrentFolder() +
                                " has not ended in 15 seconds; this start ends"),
                      std::string::npos);
            // The user learns it too, and the start fails.
            EXPECT_EQ(boxes, std::vector<std::wstring>{NotEndedText(plat::GetCurrentFolder(), 15)});
            EXPECT_NE(again.ExitStatus(), 0);
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(ReadWholeFile("Launch.log"), earlierLog);
            EXPECT_FALSE(fs::exists("Launch.log.bak"));
        } else {
            EXPECT_EQ(sleeps, std::vector<uint32_t>(endsAfterLooks, 50));
            EXPECT_EQ(said, "");
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(again.ExitStatus(), 0);
            EXPECT_EQ(started, std::vector<std::wstring>{L"Launch.bin -runbin "});
            EXPECT_TRUE(startedWhileLocked);
            // The backup was removed at the top of the round, so this one comes from the second
            // start, which rotates the log once it has the folder.
            EXPECT_TRUE(fs::exists("Launch.log.bak"));
        }
        EXPECT_TRUE(calledForward.empty()) << "an ending launcher's window is not called";
        EXPECT_EQ(windows, 1) << "the earlier window alone";
    }
}

TEST_F(StarterTest, TheWorkingCopyAndOtherNamesRunTheWindow) {
    WriteSandboxFile("Launcher.exe", "program");
    WriteSandboxFile("Launch.log", "previous run\n");
    {
        // The inner scope matters: the lock lives as long as `copy`, and `other` would find the
        // folder held if both existed at once.
        CWQLauncherApp copy = MakeApp("Launch.bin -runbin ", "Launch.bin");
        EXPECT_FALSE(copy.InitInstance());
        // The trailing blank of the command line is kept in the argument text.
        EXPECT_EQ(copy.ArgumentText(), L"-runbin ");
        EXPECT_EQ(windows, 1);
        EXPECT_TRUE(sleeps.empty());
        EXPECT_FALSE(fs::exists("Launch.log.bak"));  // the working copy keeps the log
    }                                                // its process ends

    // Started without -runbin under another name: rotates the log, waits 100 ms, runs the window.
    CWQLauncherApp other = MakeApp("Launch.bin", "Launch.bin");
    EXPECT_FALSE(other.InitInstance());
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(sleeps, std::vector<uint32_t>{100});
    EXPECT_TRUE(started.empty());
    // This test never made a Launch.bin, so its absence shows that a start under this name makes
    // no working copy, even with Launcher.exe at hand.
    EXPECT_FALSE(fs::exists("Launch.bin"));
    EXPECT_TRUE(fs::exists("Launch.log.bak"));
}

}  // namespace
