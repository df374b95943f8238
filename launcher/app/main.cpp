// Launcher.exe: the starter that makes and runs its working copy, or the window process.
#include <cstdio>
#include <cstdlib>

#include "launcher/app/CWQLauncherApp.h"
#include "platform/base/Process.h"
#include "platform/ui/DisplayHost.h"
#include "telemetry/BiEvent.h"

namespace {

constexpr uint32_t kEventWaitMilliseconds = 3000;

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (!plat::RequireDisplay())
        return plat::kNoDisplayExitCode;
    // Started by hand, the launcher may have inherited anything: none of it reaches the browser's
    // processes or the game.
    plat::CloseInheritedDescriptors();
    theApp.InitInstance();
    // Events still on their way get a moment; then the process ends without running destructors
    // under threads of the layer that may still be finishing (a procedure worker, the game start).
    WaitForBiEvents(kEventWaitMilliseconds);
    plat::StopDisplayHost();
    std::fflush(stdout);
    std::quick_exit(theApp.ExitStatus());
}
