// The X server that each gui test program runs on (cmake/on-private-x-server): no other run
// reaches it, and a program that a test starts finds it even while the test's own short
// connections to it come and go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/XScreen.h"

// Last: Xlib defines names (None, Bool) that other headers use.
#include <X11/Xlib.h>

extern char** environ;

namespace velmora::test {
namespace {

// Runs the program (looked up on PATH, no shell) and waits for it; its output when `output` is
// given, and whether it ended with 0.
bool RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned && (n = read(pipeFds[0], buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid) {
        return false;
    }
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test looks at the screen in short connections, as the screen tests do while a program
// starts (or a launcher starts itself again). An X server that resets when its last client leaves
// refuses the connections that come during the reset.
TEST(PrivateXServer, AProgramFindsTheDisplayWhileTheTestsOwnConnectionsComeAndGo) {
    std::atomic<bool> looking{true};
    std::thread looker([&] {
        while (looking) {
            ScreenPixel(0, 0);
        }
    });
    // A program's first connection, again and again.
    int refused = 0;
    int tries = 0;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < end; ++tries) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
        } else {
            ++refused;
        }
    }
    looking = false;
    looker.join();
    EXPECT_GT(tries, 0);
    EXPECT_EQ(refused, 0) << "of " << tries << " connections";
}

// Runs started together: each puts the pointer at a place of its own, waits, and reads it back
// with another client; a run that found no server, another run's server, or a server that reset
// between its clients reads something else.
TEST(PrivateXServer, RunsStartedTogetherEachGetAServerOfTheirOwn) {
    constexpr int kRuns = 16;
    std::vector<std::thread> runs;
    std::vector<std::string> seen(kRuns);
    for (int i = 0; i < kRuns; ++i) {
        runs.emplace_back([i, &seen] {
            const std::string x = std::to_string(100 + i), y = std::to_string(200 + i);
            RunProgram(
                {VELMORA_X_SERVER_RUNNER, "sh", "-c",
                 "xdotool mousemove " + x + " " + y + " && sleep 1 && xdotool getmouselocation --shell"},
                &seen[i]);
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    for (int i = 0; i < kRuns; ++i) {
        const std::string expected = "X=" + std::to_string(100 + i) + "\nY=" + std::to_string(200 + i) + "\n";
        EXPECT_EQ(seen[i].substr(0, expected.size()), expected) << "run " << i;
    }
}

}  // namespace
}  // namespace velmora::test
