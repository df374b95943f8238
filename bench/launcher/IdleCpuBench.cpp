// The processor use of the launcher's window process once its run is ready (self patch, install
// and patch done against a loopback server, the start button enabled), shown on a private X
// server; per cent of one core. launcher_settle_cpu_pct: the 10 s right after ready (pages and
// caches still settling); launcher_idle_cpu_pct: the 10 s starting 20 s after ready.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/launcher/LauncherFolder.h"
#include "bench/launcher/PrivateXServer.h"
#include "bench/launcher/QuietStdout.h"
#include "bench/launcher/ScreenProbe.h"
#include "platform/base/Process.h"

namespace {

constexpr int kSeconds = 10;
constexpr int kIdleStartSeconds = 20;
constexpr int kStartX = 985;
constexpr int kStartY = 633;

// User and system time of a process, in clock ticks; -1 when it cannot be read.
long ProcessorTicks(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // Fields after the command name (which may hold blanks) start at its closing parenthesis.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::stol(field);
        } else if (index == 15) {
            system = std::stol(field);
            break;
        }
    }
    return user + system;
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    velmora::bench::QuietStdout quiet;
    velmora::bench::PrivateXServer server;
    if (!server.Ok()) {
        std::fprintf(stderr, "idle cpu: no X server\n");
        return 1;
    }
    velmora::bench::LauncherFolder folder(true);
    const plat::Image start = velmora::bench::LauncherPicture(145);
    const int x = start.Width() / 3;
    const int y = start.Height() / 2;
    if (!folder.StartLauncher() ||
        !velmora::bench::WaitForPixel(server, kStartX + x, kStartY + y,
                                      velmora::bench::ScreenColour(start, x, y), 120)) {
        std::fprintf(stderr, "idle cpu: the launcher never became ready\n");
        return 1;
    }
    const auto ready = std::chrono::steady_clock::now();
    const int pid = folder.WindowProcess();
    const long settleStart = ProcessorTicks(pid);
    std::this_thread::sleep_until(ready + std::chrono::seconds(kSeconds));
    const long settleEnd = ProcessorTicks(pid);
    std::this_thread::sleep_until(ready + std::chrono::seconds(kIdleStartSeconds));
    const long idleStart = ProcessorTicks(pid);
    std::this_thread::sleep_until(ready + std::chrono::seconds(kIdleStartSeconds + kSeconds));
    const long idleEnd = ProcessorTicks(pid);
    if (pid == 0 || settleStart < 0 || settleEnd < 0 || idleStart < 0 || idleEnd < 0) {
        std::fprintf(stderr, "idle cpu: the launcher's process could not be read\n");
        return 1;
    }
    const auto percent = [](long from, long to) {
        return 100.0 * static_cast<double>(to - from) / static_cast<double>(sysconf(_SC_CLK_TCK)) / kSeconds;
    };
    quiet.Restore();
    std::printf("launcher_settle_cpu_pct %.2f\n", percent(settleStart, settleEnd));
    std::printf("launcher_idle_cpu_pct %.2f\n", percent(idleStart, idleEnd));
    return 0;
}
