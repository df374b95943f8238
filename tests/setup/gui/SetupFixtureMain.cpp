// The installer window of setup_screen_test: the program's own window and worker, with the
// worker's second file held back until the file named by SETUP_FIXTURE_RELEASE exists, so that
// the install page can be looked at while it shows.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/base/Process.h"
#include "platform/ui/DisplayHost.h"
#include "setup/window/CWQDownloadDlg.h"
#include "telemetry/BiEvent.h"

namespace {

void WaitForRelease() {
    const char* release = std::getenv("SETUP_FIXTURE_RELEASE");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (release != nullptr && !std::filesystem::exists(release) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    plat::StartDisplayHost();
    CWQDownloadDlg dialog;
    dialog.Job().find = [files = 0](uint32_t id, const std::string& type) mutable {
        if (id != 188 && ++files == 2) {
            WaitForRelease();
        }
        return plat::FindResource(id, type);
    };
    dialog.DoModal();
    WaitForBiEvents(3000);
    plat::StopDisplayHost();
    std::fflush(stdout);
    std::quick_exit(0);
}
