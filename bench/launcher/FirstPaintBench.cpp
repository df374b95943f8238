// launcher_first_paint_vs_gtk: the time from the exec of Launcher.exe (the starter, its working
// copy and the window process) to the first frame of its main window on the X server, against a
// bare GTK program that shows the launcher's 1280 × 720 background, both until the same pixel of
// the background shows on the screen. Median of several starts each; prints the ratio.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/launcher/LauncherFolder.h"
#include "bench/launcher/PrivateXServer.h"
#include "bench/launcher/QuietStdout.h"
#include "bench/launcher/ScreenProbe.h"
#include "platform/base/Process.h"

namespace {

using velmora::bench::LauncherFolder;
using velmora::bench::PrivateXServer;
using velmora::bench::WaitForPixel;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr double kTimeoutSeconds = 20;

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    velmora::bench::QuietStdout quiet;
    PrivateXServer server;
    if (!server.Ok()) {
        std::fprintf(stderr, "first paint: no X server\n");
        return 1;
    }
    const plat::Image background = velmora::bench::LauncherPicture(130);
    // A point of the background that no control or box covers and the bare screen does not show.
    int probeX = 700;
    const int probeY = 40;
    while (probeX < 900 &&
           velmora::bench::ScreenColour(background, probeX, probeY) == server.Pixel(probeX, probeY)) {
        ++probeX;
    }
    const uint32_t colour = velmora::bench::ScreenColour(background, probeX, probeY);

    std::vector<double> gtk;
    std::vector<double> launcher;
    const std::string picture = std::string(VELMORA_LAUNCHER_ART_DIR) + "/130.png";
    LauncherFolder folder(false);
    for (int round = 0; round < kRounds; ++round) {
        const auto gtkStart = Clock::now();
        std::unique_ptr<plat::Process> anchor =
            plat::CreateProcess(plat::JoinCommandLine({VELMORA_GTK_IMAGE_PROGRAM, picture}), "");
        if (anchor == nullptr || !WaitForPixel(server, probeX, probeY, colour, kTimeoutSeconds)) {
            std::fprintf(stderr, "first paint: the GTK window never showed\n");
            return 1;
        }
        gtk.push_back(std::chrono::duration<double>(Clock::now() - gtkStart).count());
        anchor->Terminate(0);
        anchor->Wait();
        WaitForPixel(server, probeX, probeY, colour, kTimeoutSeconds, false);

        const auto launcherStart = Clock::now();
        std::unique_ptr<plat::Process> starter =
            plat::CreateProcess(plat::QuoteArgument(folder.Folder() + "/Launcher.exe"), folder.Folder());
        if (starter == nullptr || !WaitForPixel(server, probeX, probeY, colour, kTimeoutSeconds)) {
            std::fprintf(stderr, "first paint: the launcher's window never showed\n");
            return 1;
        }
        launcher.push_back(std::chrono::duration<double>(Clock::now() - launcherStart).count());
        folder.EndLauncher();
        WaitForPixel(server, probeX, probeY, colour, kTimeoutSeconds, false);
    }
    std::fprintf(stderr, "first paint: launcher %.1f ms, GTK %.1f ms (medians of %d)\n",
                 Median(launcher) * 1000, Median(gtk) * 1000, kRounds);
    quiet.Restore();
    std::printf("launcher_first_paint_vs_gtk %.3f\n", Median(launcher) / Median(gtk));
    return 0;
}
