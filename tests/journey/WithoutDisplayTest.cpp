// Each program that needs a screen, started by a user where there is none: it says on standard
// error what is missing, in one line, and ends at once with a non-zero code, having started and
// written nothing (before, each ran on unseen with nobody to close it). The tests' own headless
// switch is left out of these runs, as a user's environment has none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Sandbox.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Ended {
    bool ended = false;
    int exitCode = -1;
    double seconds = 0;
    std::string out;
    std::string err;
};

// Runs `argv` in `folder` with this environment less DISPLAY and the headless switch, plus
// DISPLAY=`display` when it is not empty; waits at most `limit`, then kills it.
Ended RunWithoutScreen(const std::vector<std::string>& argv, const fs::path& folder,
                       const std::string& display, std::chrono::seconds limit) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("VELMORA_HEADLESS=", 0) != 0)
            variables.push_back(text);
    }
    if (!display.empty())
        variables.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (std::string& argument : arguments)
        args.push_back(argument.data());
    args.push_back(nullptr);

    const fs::path out = velmora::test::SandboxDir() / "outputs" / "child.out";
    const fs::path err = velmora::test::SandboxDir() / "outputs" / "child.err";
    fs::create_directories(out.parent_path());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    Ended result;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.out = velmora::test::ReadWholeFile(out);
            result.err = velmora::test::ReadWholeFile(err);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.ended = WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = velmora::test::ReadWholeFile(out);
    result.err = velmora::test::ReadWholeFile(err);
    return result;
}

// Everything below `folder` but the children's outputs, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().lexically_relative(folder).string();
        if (path.rfind("outputs", 0) != 0)
            entries.push_back(path);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A copy of `program` at `path`, as a user's installation holds it.
fs::path Place(const fs::path& program, const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::copy_file(program, path);
    return path;
}

TEST(WithoutDisplay, EachProgramThatNeedsAScreenSaysWhatIsMissingAndEnds) {
    const fs::path sandbox = velmora::test::SandboxDir();
    const fs::path launcherFolder = sandbox / "home" / "Velmora" / "Launcher";
    const fs::path uninstaller = Place(UNINSTALL_PROGRAM, launcherFolder / "Uninstall.exe");
    const fs::path launcher = Place(LAUNCHER_PROGRAM, launcherFolder / "Launcher.exe");
    const fs::path copy = Place(UNINSTALL_PROGRAM, sandbox / "tmp" / "copy" / "~un.bin");
    const fs::path setup = Place(SETUP_PROGRAM, sandbox / "Downloads" / "setup");
    struct Program {
        const char* what;
        std::vector<std::string> argv;
    };
    const Program programs[] = {
        {"setup", {setup.string()}},
        {"the uninstaller", {uninstaller.string()}},
        {"the uninstaller's copy", {copy.string(), "-runbin"}},
        {"the launcher", {launcher.string()}},
    };
    struct Display {
        const char* what;
        std::string display;
        std::string named;  // what the line names as missing
    };
    const Display displays[] = {
        {"no DISPLAY", "", "DISPLAY is not set"},
        {"a display that is not there", ":97", "the display :97 cannot be opened"},
    };
    for (const Display& display : displays) {
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(program.what) + ", " + display.what);
            const std::vector<std::string> listing = Listing(sandbox);
            const Ended ended =
                RunWithoutScreen(program.argv, launcherFolder, display.display, std::chrono::seconds(10));
            if (!ended.ended) {
                ADD_FAILURE() << "still running after 10 s; it wrote: " << ended.out << ended.err;
                continue;
            }
            EXPECT_NE(ended.exitCode, 0);
            EXPECT_LT(ended.seconds, 5.0);
            EXPECT_EQ(ended.out, "");
            const std::string name = fs::path(program.argv[0]).filename().string();
            EXPECT_EQ(ended.err, name + ": no display to show its window on (" + display.named + ")\n");
            // Nothing was started or written: no copy of the uninstaller or the launcher, no log.
            EXPECT_EQ(Listing(sandbox), listing);
        }
    }
}

}  // namespace
