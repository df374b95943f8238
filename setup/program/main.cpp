// setup: installs the launcher folder it carries, registers it and starts the launcher.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/CurlGlobal.h"
#include "platform/base/Process.h"
#include "platform/ui/DisplayHost.h"
#include "setup/window/CWQDownloadApp.h"
#include "telemetry/BiEvent.h"

namespace {

constexpr uint32_t kEventWaitMilliseconds = 3000;

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (!plat::RequireDisplay())
        return plat::kNoDisplayExitCode;
    // libcurl is set up once, before any thread that sends an event starts.
    auto curl = std::make_unique<CurlGlobal>();
    CWQDownloadApp app;
    app.InitInstance();
    // Events still on their way (the success event above all) get a moment before the process ends;
    // libcurl is cleaned up only once none is left.
    if (WaitForBiEvents(kEventWaitMilliseconds)) {
        curl.reset();
    }
    plat::StopDisplayHost();
    std::fflush(stdout);
    std::quick_exit(0);
}
