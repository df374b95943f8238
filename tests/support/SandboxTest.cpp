#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Sandbox.h"

extern char** environ;

namespace fs = std::filesystem;
using velmora::test::SandboxDir;

TEST(Sandbox, EveryUserAndMachineFolderPointsIntoTheTestFolder) {
    const std::string root = SandboxDir().string();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR", "TMPDIR",
                             velmora::test::kMachineStateVariable}) {
        const char* value = getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(root, 0), 0u) << name << "=" << value;
        EXPECT_TRUE(fs::is_directory(value)) << name;
    }
    EXPECT_EQ(fs::current_path(), SandboxDir() / "work");
}

// Meaningful when one process runs it more than once (see the test below, which does that).
TEST(Sandbox, EachTestGetsAFreshFolder) {
    static fs::path previous;
    EXPECT_FALSE(fs::exists("marker"));
    velmora::test::WriteSandboxFile("work/marker", "x");
    if (!previous.empty()) {
        EXPECT_NE(previous, SandboxDir());
        EXPECT_FALSE(fs::exists(previous));  // the passed test's folder is gone
        std::printf("compared with the previous folder\n");
    }
    previous = SandboxDir();
    std::printf("folder: %s\n", SandboxDir().c_str());
    EXPECT_EQ(velmora::test::ReadWholeFile("marker"), "x");
}

// Run in a child test program by the test below (and harmless alone): leaves a process running
// that keeps writing its pid into the test's folder after the test has passed, as a browser's
// helper processes write their caches.
TEST(Sandbox, LeavesAWriterRunning) {
    const fs::path late = SandboxDir() / "late";
    const std::string script = "while :; do mkdir -p \"$0\" && echo $$ > \"$0/writer.pid\"; sleep 0.02; done";
    const char* arguments[] = {"sh", "-c", script.c_str(), late.c_str(), nullptr};
    fs::create_directories(late);
    // Not on the program's output: whoever reads it to its end must not wait for the writer.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
    }
    pid_t writer = 0;
    const int spawned =
        posix_spawnp(&writer, "sh", &quiet, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    for (int waited = 0; waited < 10000 && !fs::exists(late / "writer.pid"); waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fs::exists(late / "writer.pid"));
}

namespace {

// Runs this test program with the filter and the environment assignments (an empty value unsets
// the variable); its output, and whether it ended with 0.
std::pair<std::string, bool> RunThisProgram(const std::string& filter,
                                            const std::vector<std::pair<std::string, std::string>>& variables,
                                            const std::string& extraArguments = "") {
    std::string command = "env";
    for (const auto& [name, value] : variables) {
        command += value.empty() ? " -u " + name : " " + name + "='" + value + "'";
    }
    command += " '" + fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter=" + filter + " " +
               extraArguments + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        return {"popen failed", false};
    }
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), child)) > 0;) {
        output.append(buffer, n);
    }
    return {output, pclose(child) == 0};
}

// Ends a writer of LeavesAWriterRunning that is still running below `folder`.
void EndLeftWriters(const fs::path& folder) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename() == "writer.pid") {
            const long pid = std::strtol(velmora::test::ReadWholeFile(it->path()).c_str(), nullptr, 10);
            if (pid > 0) {
                kill(static_cast<pid_t>(pid), SIGKILL);
            }
        }
    }
}

}  // namespace

TEST(Sandbox, ATestProcessRunsEachTestFreshAndLeavesNoFolderBehind) {
    const fs::path childRoot = SandboxDir() / "child-tmp";
    fs::create_directories(childRoot);
    const auto [output, passed] =
        RunThisProgram("Sandbox.EachTestGetsAFreshFolder:Sandbox.LeavesAWriterRunning",
                       {{"VELMORA_TEST_TMP", childRoot.string()}}, "--gtest_repeat=2");
    EXPECT_TRUE(passed) << output;
    EXPECT_NE(output.find("compared with the previous folder"), std::string::npos) << output;
    // Not even what the writers wrote after their tests passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::is_empty(childRoot));
    EndLeftWriters(childRoot);
}

TEST(Sandbox, TheFoldersLieInVelmoraTestTmpElseInTmpdirElseInTheSystemsTemporaryFolder) {
    const fs::path ours = SandboxDir() / "ours";
    const fs::path tmpdir = SandboxDir() / "tmpdir";
    fs::create_directories(ours);
    fs::create_directories(tmpdir);
    struct Row {
        std::string velmoraTestTmp;
        std::string tmpDir;
        fs::path expected;
    };
    const Row rows[] = {
        {ours.string(), tmpdir.string(), ours},
        {"", tmpdir.string(), tmpdir},
        {"", "", P_tmpdir},
    };
    for (const Row& row : rows) {
        const auto [output, passed] =
            RunThisProgram("Sandbox.EachTestGetsAFreshFolder",
                           {{"VELMORA_TEST_TMP", row.velmoraTestTmp}, {"TMPDIR", row.tmpDir}});
        EXPECT_TRUE(passed) << output;
        const size_t at = output.find("folder: ");
        ASSERT_NE(at, std::string::npos) << output;
        const fs::path folder = output.substr(at + 8, output.find('\n', at) - at - 8);
        EXPECT_EQ(folder.parent_path().parent_path(), row.expected) << output;
        EXPECT_FALSE(fs::exists(folder.parent_path())) << output;
    }
}
