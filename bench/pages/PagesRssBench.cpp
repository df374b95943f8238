// pages_rss: the resident memory of the launcher's two pages (our window layer, page client and
// script bridge, with all the browser's processes) against a bare WebKitGTK program that shows the
// same two pages from the same loopback server. Each program runs three times; the median of the
// summed resident memory of its process group, once both pages are shown and a second has passed,
// is reported. Needs an X server: without DISPLAY it runs itself under xvfb-run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "tests/fixtures/server/LoopbackServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velmora::bench::Report;

constexpr int kRuns = 3;

const char* kPage =
    "<!DOCTYPE html><html><head><style>body{margin:0;font:14px sans-serif;background:#203040;color:#eee}"
    "li{padding:4px}</style></head><body><h3>%s</h3><ul><li>Season update</li><li>New event</li>"
    "<li>Maintenance notice</li></ul><button "
    "onclick=\"gotoUrl(location.origin)\">More</button></body></html>";

void WritePage(const fs::path& path, const char* title) {
    char text[1024];
    std::snprintf(text, sizeof text, kPage, title);
    std::ofstream(path) << text;
}

long RssKiBOf(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// The summed resident memory of every process in the group.
double GroupRssMiB(pid_t group) {
    long total = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t close = content.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(content.substr(close + 2));
        std::string state;
        long ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp == group) {
            total += RssKiBOf(pid);
        }
    }
    return static_cast<double>(total) / 1024.0;
}

// Runs the program in a process group of its own until it says "ready", measures, ends the group.
double MeasureOnce(const std::vector<std::string>& argv, const fs::path& folder) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawn(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string said;
    char c = 0;
    while (said.find("ready") == std::string::npos && read(out[0], &c, 1) == 1) {
        said += c;
    }
    double mib = -1;
    if (said.find("ready") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::seconds(1));  // let both pages settle
        mib = GroupRssMiB(child);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    while (kill(-child, 0) == 0) {  // the browser's processes end with their group
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(out[0]);
    return mib;
}

double Median(const std::vector<std::string>& argv, const fs::path& folder) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(MeasureOnce(argv, folder));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::vector<const char*> again = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "/proc/self/exe"};
        for (int i = 1; i < argc; ++i) {
            again.push_back(argv[i]);
        }
        again.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        again[4] = self.c_str();
        execvp("xvfb-run", const_cast<char* const*>(again.data()));
        std::fprintf(stderr, "bench_pages_rss: no DISPLAY and no xvfb-run\n");
        return 1;
    }
    const fs::path programs = fs::read_symlink("/proc/self/exe").parent_path();
    velmora::bench::TempDir dir;
    // Both programs keep whatever the browser stores below the temporary folder.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        fs::create_directories(dir.Path() / name);
        setenv(name, (dir.Path() / name).c_str(), 1);
    }
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    fs::create_directories(dir.Path() / "site");
    WritePage(dir.Path() / "site/banner.html", "Banner");
    WritePage(dir.Path() / "site/news.html", "News");
    fs::create_directories(dir.Path() / "launcher");
    fs::copy_file(VELMORA_WEBVIEW_MODULE, dir.Path() / "launcher/WQWebviewWindow.so");
    fs::copy_file(VELMORA_BROWSER_MODULE, dir.Path() / "launcher/WebKitBrowser.bin");

    velmora::test::LoopbackServer server(dir.Path() / "site");
    if (server.Start() == 0) {
        std::fprintf(stderr, "bench_pages_rss: the loopback server did not start\n");
        return 1;
    }
    const std::string banner = server.Url("/banner.html");
    const std::string news = server.Url("/news.html");
    double ours = Median({(programs / "pages_rss_ours").string(), banner, news}, dir.Path() / "launcher");
    double bare = Median({(programs / "pages_rss_bare").string(), banner, news}, dir.Path() / "launcher");
    if (ours <= 0 || bare <= 0) {
        std::fprintf(stderr, "bench_pages_rss: a program did not show its pages\n");
        return 1;
    }
    Report("pages_rss_mib", ours);
    Report("pages_rss_bare_mib", bare);
    Report("pages_rss_ratio", ours / bare);
    return 0;
}
