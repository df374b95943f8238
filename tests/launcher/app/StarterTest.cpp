// The launcher's start-up: the command-line scan, the relaunch line, and the starter's log
// rotation, working copy and retries, with the waits and the process start recorded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/app/CWQLauncherApp.h"
#include "launcher/app/CommandLineScan.h"
#include "launcher/app/RelaunchLine.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::ReadWholeFile;

// Writes a file of the current folder (the sandbox's work folder).
void WriteSandboxFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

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
        const CommandLineScan scan = ScanCommandLineText(row.commandLine, "args");
        EXPECT_EQ(scan.argumentText, L"args") << row.commandLine;
        EXPECT_EQ(scan.runbin, row.runbin) << row.commandLine;
        EXPECT_EQ(scan.repaire, row.repaire) << row.commandLine;
    }
}

TEST(RelaunchLineTest, TheBlankBeforeTheArgumentTextAndTheRepairCopy) {
    EXPECT_EQ(BuildRelaunchLine(L"", false), L"Launch.bin -runbin ");
    EXPECT_EQ(BuildRelaunchLine(L"-repaire", true), L"Launch.bin -runbin -repaire -repaire -repaire");
    // A long argument text is carried whole, never cut.
    const std::wstring longText(600, L'x');
    EXPECT_EQ(BuildRelaunchLine(longText, true),
              L"Launch.bin -runbin " + longText + L" -repaire " + longText);
}

class StarterTest : public testing::Test {
protected:
    // An application whose surroundings are recorded: waits, started lines, window runs.
    CWQLauncherApp MakeApp(const std::string& commandLine, const std::string& fileName) {
        CWQLauncherApp app;
        LauncherEnvironment& environment = app.Environment();
        environment.commandLine = [commandLine] { return commandLine; };
        // As the platform gives it: the text after the program's name.
        environment.argumentText = [commandLine] {
            const size_t start = commandLine.find_first_not_of(' ', commandLine.find(' '));
            return start == std::string::npos ? std::string() : commandLine.substr(start);
        };
        environment.moduleFileName = [fileName] { return fileName; };
        environment.sleep = [this](uint32_t milliseconds) { sleeps.push_back(milliseconds); };
        environment.startProcess = [this](const std::wstring& line) { started.push_back(line); };
        environment.runWindow = [this](CWQLauncherApp&) { ++windows; };
        return app;
    }

    std::vector<uint32_t> sleeps;
    std::vector<std::wstring> started;
    int windows = 0;
};

TEST_F(StarterTest, LauncherExeInAnyCaseCopiesItselfAndStartsTheCopy) {
    WriteSandboxFile("Launcher.exe", "program");
    WriteSandboxFile("Launch.bin", "old copy");
    WriteSandboxFile("Launch.log", "previous run\n");
    WriteSandboxFile("Launch.log.bak", "older run\n");
    CWQLauncherApp app = MakeApp("/games/LAUNCHER.EXE -repaire", "LAUNCHER.EXE");
    EXPECT_FALSE(app.InitInstance());

    EXPECT_EQ(started, std::vector<std::wstring>{L"Launch.bin -runbin -repaire -repaire -repaire"});
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(ReadWholeFile("Launch.bin"), "program");
    // The previous run and the starter's two lines end up in the backup; the copy starts afresh.
    const std::string backup = ReadWholeFile("Launch.log.bak");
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
    };
    const Row rows[] = {{"copy in use", true, true}, {"not the launcher folder", false, false}};
    for (const Row& row : rows) {
        fs::remove_all("Launch.bin");
        fs::remove("Launcher.exe");
        if (row.copyInUse) {
            fs::create_directories("Launch.bin/held");
        }
        if (row.shippedFile) {
            WriteSandboxFile("Launcher.exe", "program");
        }
        sleeps.clear();
        started.clear();
        CWQLauncherApp app = MakeApp("Launcher.exe", "Launcher.exe");
        EXPECT_FALSE(app.InitInstance()) << row.name;
        EXPECT_EQ(sleeps, std::vector<uint32_t>(21, 100)) << row.name;
        EXPECT_TRUE(started.empty()) << row.name;
        EXPECT_EQ(windows, 0) << row.name;
        // The fresh log says why, and the process ends with a failure status.
        EXPECT_NE(ReadWholeFile("Launch.log").find("Launch.bin could not be replaced"), std::string::npos)
            << row.name;
        EXPECT_NE(app.ExitStatus(), 0) << row.name;
        fs::remove("Launch.log");
    }
}

// Holds the launcher folder's lock as a window process of another launcher would (a lock on an
// open file description of its own conflicts with this process's as with another's).
class OtherWindow {
public:
    OtherWindow() : fd_(open("Launch.lock", O_RDWR | O_CREAT, 0600)) { EXPECT_EQ(flock(fd_, LOCK_EX), 0); }
    ~OtherWindow() { close(fd_); }

private:
    int fd_;
};

// True when a lock on the folder could be taken now.
bool FolderFree() {
    const int fd = open("Launch.lock", O_RDWR | O_CREAT, 0600);
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST_F(StarterTest, AStartEndsAtOnceWhileAWindowRunsFromTheFolder) {
    WriteSandboxFile("Launcher.exe", "program");
    WriteSandboxFile("Launch.bin", "running copy");
    WriteSandboxFile("Launch.log", "the running window's log\n");
    {
        OtherWindow running;
        CWQLauncherApp starter = MakeApp("Launcher.exe", "Launcher.exe");
        EXPECT_FALSE(starter.InitInstance());
        EXPECT_TRUE(sleeps.empty());
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(windows, 0);
        EXPECT_EQ(ReadWholeFile("Launch.bin"), "running copy");
        EXPECT_FALSE(fs::exists("Launch.log.bak"));
        const std::string log = ReadWholeFile("Launch.log");
        EXPECT_EQ(log.rfind("the running window's log\n", 0), 0u);
        EXPECT_NE(log.find("A launcher already runs from this folder"), std::string::npos);

        // A second window process waits a while for a window that is ending, then ends too.
        CWQLauncherApp copy = MakeApp("Launch.bin -runbin ", "Launch.bin");
        EXPECT_FALSE(copy.InitInstance());
        EXPECT_EQ(windows, 0);
        EXPECT_EQ(sleeps, std::vector<uint32_t>(100, 100));
        EXPECT_NE(ReadWholeFile("Launch.log").find("A launcher window already runs from this folder"),
                  std::string::npos);
    }
    // The window process holds the lock while its window runs.
    bool heldDuringTheWindow = false;
    CWQLauncherApp copy = MakeApp("Launch.bin -runbin ", "Launch.bin");
    copy.Environment().runWindow = [&](CWQLauncherApp&) { heldDuringTheWindow = !FolderFree(); };
    EXPECT_FALSE(copy.InitInstance());
    EXPECT_TRUE(heldDuringTheWindow);
}

TEST_F(StarterTest, TheWorkingCopyAndOtherNamesRunTheWindow) {
    WriteSandboxFile("Launcher.exe", "program");
    WriteSandboxFile("Launch.log", "previous run\n");
    CWQLauncherApp copy = MakeApp("Launch.bin -runbin ", "Launch.bin");
    EXPECT_FALSE(copy.InitInstance());
    EXPECT_EQ(copy.ArgumentText(), L"-runbin ");
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(fs::exists("Launch.log.bak"));  // the working copy keeps the log

    // Started without -runbin under another name: rotates the log, waits 100 ms, runs the window.
    CWQLauncherApp other = MakeApp("Launch.bin", "Launch.bin");
    EXPECT_FALSE(other.InitInstance());
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(sleeps, std::vector<uint32_t>{100});
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(fs::exists("Launch.bin"));
    EXPECT_TRUE(fs::exists("Launch.log.bak"));
}

}  // namespace
