/*
 * Drives the process layer with a real helper program and with copies of /bin/sleep: starting by
 * command line, looking up programs, collecting output, waiting, ending children and listing what
 * runs. RunHidden covers start, output and exit code in one call, while CreateProcess returns an
 * object the test waits on or terminates. Errors are read from the last-error value straight after
 * the failing call. The list tests depend on the environment a child inherits at its start, so the
 * order of setenv and CreateProcess matters there.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {
const std::string kHelper = HELPER_PROGRAM;

// What the helper reports as its own command line when started with `line`.
std::string ChildCommandLine(const std::string& line) {
    std::string output;
    // Starts at a value other than 0, so a run that leaves the exit code unset cannot pass for a
    // success.
    uint32_t exitCode = 99;
    EXPECT_TRUE(RunHidden(line, 20000, output, &exitCode)) << line;
    EXPECT_EQ(exitCode, 0u) << line;
    return output;
}
}  // namespace

TEST(Process, TheExactCommandLineReachesTheChild) {
    // The copy lies in the current folder, which lets the lines below name it without any path.
    fs::copy_file(kHelper, "Launch.bin");
    const std::string lines[] = {
        "Launch.bin command-line",
        "Launch.bin command-line -runbin  ",  // trailing blanks survive
        "Launch.bin  command-line \"two  words\" -repaire \"-repaire\"",
        "\"Launch.bin\" command-line a\\\\\"b c\"\\ d\\\\",
        "launch.BIN command-line \xE5\xBE\xAE\xE8\xBD\xAF",  // found without regard to case
    };
    // The helper prints its command line between brackets, so a lost or added blank at either end
    // shows up in the comparison.
    for (const std::string& line : lines)
        EXPECT_EQ(ChildCommandLine(line), "[" + line + "]");
}

TEST(Process, ProgramsAreFoundInTheProgramsFolderThenTheCurrentOneNeverOnPath) {
    // The test program's own folder holds plat_base_helper; the current folder does not.
    EXPECT_EQ(ChildCommandLine("plat_base_helper command-line x"), "[plat_base_helper command-line x]");
    fs::create_directories("sub");
    fs::copy_file(kHelper, "sub/Tool.exe");
    // Two lookups at once: "tool" has to match Tool.exe without regard to case and with the
    // extension added. The child still sees the line as it was typed.
    EXPECT_EQ(ChildCommandLine("sub\\tool command-line"), "[sub\\tool command-line]");  // ".exe" added

    std::string output;
    struct Case {
        std::string line;
        std::string folder;
        uint32_t error;
    };
    const Case cases[] = {
        {"sleep 1", "", kErrorFileNotFound},  // on PATH only
        {"missing.exe", "", kErrorFileNotFound},
        {"", "", kErrorFileNotFound},
        {"sub\\Tool.exe command-line", "no-such-folder", kErrorDirectory},
    };
    for (const Case& c : cases) {
        // Cleared before each start, so the code checked below must come from this call and not
        // from the case before it.
        SetLastError(0);
        EXPECT_EQ(CreateProcess(c.line, c.folder), nullptr) << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
    }
    EXPECT_FALSE(RunHidden("missing.exe", 1000, output));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST(Process, HiddenRunsCollectAllOutputOrNone) {
    struct Case {
        std::string arguments;
        size_t outputSize;
        uint32_t exitCode;
    };
    const Case cases[] = {
        {"write 8000000", 8000000, 0},  // far more than a pipe holds
        {"silent", 0, 7},
        {"exit 3", 0, 3},
    };
    for (const Case& c : cases) {
        // Old content shows that the output is replaced and not appended to: the silent child must
        // leave a size of 0.
        std::string output = "stale";
        uint32_t exitCode = 0;
        ASSERT_TRUE(RunHidden(kHelper + " " + c.arguments, 60000, output, &exitCode)) << c.arguments;
        EXPECT_EQ(output.size(), c.outputSize) << c.arguments;
        EXPECT_EQ(exitCode, c.exitCode) << c.arguments;
        if (c.outputSize > 0) {
            // The expected text repeats the alphabet and starts again at 'a' every 65536 bytes.
            // For 8000000 bytes the last index is 7999999; modulo 65536 that is 4607, modulo 26 it
            // is 5, so the last character is 'f'. A lost or doubled block would shift it.
            const size_t last = c.outputSize - 1;
            EXPECT_EQ(output.substr(0, 3), "abc");
            EXPECT_EQ(output[last], char('a' + last % 65536 % 26));
        }
    }
    // A child that does not end in time is ended.
    std::string output;
    uint32_t exitCode = 0;
    // The difference of two unsigned tick counts stays right even if the counter wraps between
    // them.
    uint32_t start = GetTickCount();
    // A timeout still returns true, since the child did start; the caller learns of it from the
    // last error and the exit code. The 10 second bound below lies far under the child's 30
    // seconds, so passing it means the child was ended and not waited for.
    ASSERT_TRUE(RunHidden(kHelper + " sleep 30000", 200, output, &exitCode));
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_EQ(GetLastError(), kErrorTimeout);
    EXPECT_EQ(exitCode, kErrorTimeout);
}

TEST(Process, WorkingFolderWaitsExitCodesAndTermination) {
    fs::create_directories("client");
    std::unique_ptr<Process> child = CreateProcess(kHelper + " exit 5", "client");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Wait(20000), kWaitObject0);
    EXPECT_EQ(child->ExitCode(), 5u);
    EXPECT_FALSE(child->IsRunning());

    std::unique_ptr<Process> sleeper = CreateProcess(kHelper + " sleep 30000", "");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_EQ(sleeper->Wait(50), kWaitTimeout);
    // 259 is the code Windows reports for a process that is still running. The wait of 50 ms must
    // time out without ending the child.
    EXPECT_EQ(sleeper->ExitCode(), 259u);
    // Ends the child by its process id and not through its object; the object must still report
    // the code given here.
    EXPECT_TRUE(TerminateProcess(sleeper->Pid(), 77));
    EXPECT_EQ(sleeper->Wait(20000), kWaitObject0);
    EXPECT_EQ(sleeper->ExitCode(), 77u);
    // Ending a process that has already ended is reported as a failure.
    EXPECT_FALSE(sleeper->Terminate(1));

    // A handle dropped while the child runs leaves no zombie behind.
    std::unique_ptr<Process> dropped = CreateProcess(kHelper + " sleep 50", "");
    ASSERT_NE(dropped, nullptr);
    // The path is built first because the id is gone after reset(). A zombie keeps its /proc entry
    // until it is reaped, so the entry's disappearance proves both the exit and the reaping.
    const std::string stat = "/proc/" + std::to_string(dropped->Pid()) + "/stat";
    dropped.reset();
    bool gone = false;
    // Polls up to 1000 times with 10 ms between, about 10 seconds, for a child that sleeps only
    // briefly.
    for (int i = 0; i < 1000 && !gone; ++i) {
        gone = !fs::exists(stat);
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone);
}

// Each test is a machine of its own: a program another run started (another machine folder) is
// not in the list, so parallel tests never find each other's game.
TEST(Process, ListLeavesOutProgramsOfAnotherMachine) {
    fs::create_directories("client");
    fs::copy_file("/bin/sleep", "client/Velmora.exe");
    // Copied into a string because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::string ours = getenv("VELMORA_MACHINE_DIR");
    setenv("VELMORA_MACHINE_DIR", (fs::current_path() / "other-machine").c_str(), 1);
    // The child takes its environment at the start, so only this one belongs to the other machine.
    // The variable is put back before the assertion, which could otherwise leave the test with the
    // wrong folder set.
    std::unique_ptr<Process> other = CreateProcess("client\\Velmora.exe 30", "client");
    setenv("VELMORA_MACHINE_DIR", ours.c_str(), 1);
    ASSERT_NE(other, nullptr);
    std::unique_ptr<Process> mine = CreateProcess("client\\Velmora.exe 30", "client");
    ASSERT_NE(mine, nullptr);

    std::vector<ProcessInfo> processes = ListProcesses();
    auto listed = [&](int pid) {
        return std::any_of(processes.begin(), processes.end(),
                           [pid](const ProcessInfo& p) { return p.pid == pid; });
    };
    EXPECT_TRUE(listed(mine->Pid()));
    EXPECT_FALSE(listed(other->Pid()));
    EXPECT_TRUE(listed(CurrentProcessId()));
    // Both children would sleep for 30 seconds, so they are ended and waited for here.
    EXPECT_TRUE(other->Terminate(0));
    EXPECT_TRUE(mine->Terminate(0));
    EXPECT_EQ(other->Wait(20000), kWaitObject0);
    EXPECT_EQ(mine->Wait(20000), kWaitObject0);
}

// A child is in the list as soon as CreateProcess returns: the list looks at the environment the
// child was started with, which the kernel lays out only after the new program is in place.
TEST(Process, AChildIsListedAsSoonAsItStarts) {
    // The check is a race against the child's start, so one round proves little. Misses are
    // counted over 200 rounds, and the final number shows how often it happened.
    int missed = 0;
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<Process> child = CreateProcess("/bin/sleep 30", "");
        ASSERT_NE(child, nullptr);
        const std::vector<ProcessInfo> processes = ListProcesses();
        missed += std::none_of(processes.begin(), processes.end(),
                               [&](const ProcessInfo& p) { return p.pid == child->Pid(); });
        EXPECT_TRUE(child->Terminate(0));
        EXPECT_EQ(child->Wait(20000), kWaitObject0);
    }
    EXPECT_EQ(missed, 0);
}

TEST(Process, ListFindsARenamedProgramByItsExecutable) {
    fs::create_directories("client");
    fs::copy_file("/bin/sleep", "client/Velmora.exe");
    std::unique_ptr<Process> game = CreateProcess("client\\Velmora.exe 30", "client");
    ASSERT_NE(game, nullptr);
    // The list reports a resolved absolute path, while the command line used a relative one with a
    // backslash; canonical() gives the form to compare.
    const std::string expectedPath = fs::canonical("client/Velmora.exe").string();

    std::vector<ProcessInfo> processes = ListProcesses();
    auto found = std::find_if(processes.begin(), processes.end(),
                              [&](const ProcessInfo& p) { return p.pid == game->Pid(); });
    // Stops the test here if the child is not listed, since the lines below read through the
    // iterator.
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(found->exeName, "Velmora.exe");
    EXPECT_EQ(found->exePath, expectedPath);
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(),
                            [](const ProcessInfo& p) { return p.pid == CurrentProcessId(); }));
    EXPECT_TRUE(game->Terminate(0));
    EXPECT_EQ(game->Wait(20000), kWaitObject0);
}
