// The real program without a display: the starter's copy in a temporary folder with blanks, and
// the window process chosen by "-runbin" in the program's path or among its arguments.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/support/Sandbox.h"
#include "uninstall/TemporaryCopy.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

fs::path InstallProgram(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path program = folder / "Uninstall.exe";
    fs::copy_file(UNINSTALL_PROGRAM, program);
    return program;
}

// The running process whose program file is `path`; 0 when none.
int ProcessOf(const fs::path& path) {
    for (const ProcessInfo& process : ListProcesses()) {
        if (process.exePath == path.string()) {
            return process.pid;
        }
    }
    return 0;
}

class UninstallProgram : public ::testing::Test {
protected:
    void SetUp() override {
        temporary_ = velmora::test::SandboxDir() / "my temp files";
        fs::create_directories(temporary_);
        setenv("TMPDIR", temporary_.c_str(), 1);
    }
    fs::path CopyPath() const { return ToNativePath(TemporaryCopyPath()); }

    fs::path temporary_;
};

TEST_F(UninstallProgram, StarterRunsItsCopyFromATemporaryFolderWithBlanksAndEnds) {
    const fs::path program = InstallProgram(velmora::test::SandboxDir() / "home" / "Velmora" / "Launcher");
    auto starter = CreateProcess("\"" + program.string() + "\"", "");
    ASSERT_NE(starter, nullptr);
    ASSERT_EQ(starter->Wait(20000), kWaitObject0);
    EXPECT_EQ(starter->ExitCode(), 0u);

    ASSERT_NE(CopyPath().string().find("my temp files"), std::string::npos);
    EXPECT_EQ(velmora::test::ReadWholeFile(CopyPath()), velmora::test::ReadWholeFile(program));
    // The copy runs on (its window has nobody to close it here) as a process of its own.
    const int copy = ProcessOf(CopyPath());
    ASSERT_NE(copy, 0);
    // Started as the copy's quoted path and the switch that makes it the window process.
    const std::string arguments = velmora::test::ReadWholeFile("/proc/" + std::to_string(copy) + "/cmdline");
    EXPECT_EQ(arguments, CopyPath().string() + std::string(1, '\0') + "-runbin" + std::string(1, '\0'));
    EXPECT_TRUE(TerminateProcess(copy, 0));
}

TEST_F(UninstallProgram, RunbinInThePathOrAmongTheArgumentsRunsTheWindowAtOnce) {
    const fs::path inPath = InstallProgram(velmora::test::SandboxDir() / "tools-runbin");
    const fs::path plain = InstallProgram(velmora::test::SandboxDir() / "plain");
    const std::string commandLines[] = {
        "\"" + inPath.string() + "\"",
        "\"" + plain.string() + "\" -runbin other words",
    };
    for (const std::string& commandLine : commandLines) {
        auto window = CreateProcess(commandLine, "");
        ASSERT_NE(window, nullptr);
        // A starter would end within moments, leaving its copy behind.
        EXPECT_EQ(window->Wait(1500), kWaitTimeout) << commandLine;
        EXPECT_FALSE(fs::exists(CopyPath())) << commandLine;
        window->Terminate(0);
        window->Wait();
    }
}

}  // namespace
