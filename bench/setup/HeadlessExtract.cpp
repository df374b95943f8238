// setup_bench_extract <install folder>: the installer's worker without its window, as setup runs
// it after start is pressed: every file of the linked payload, then the final steps. Exits 0 after
// a complete install.
#include <cstdio>
#include <cstdlib>

#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/Text.h"
#include "setup/core/InstallWorker.h"

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <install folder>\n", argv[0]);
        return 2;
    }
    plat::WindowSpec spec;
    spec.className = "BenchInstallWindow";
    spec.messageOnly = true;
    InstallJob job;
    job.window = plat::CreateWindow(spec, nullptr);
    job.installFolder = plat::Utf8ToWide(argv[1]);
    std::shared_ptr<plat::Thread> worker = plat::Thread::Start([&job] { return InstallThreadProc(job); });
    plat::Waitable* waitables[] = {worker.get()};
    plat::WaitPumping(waitables, 1, plat::kInfinite);
    const int code = worker->ExitCode() == 1 ? 0 : 1;
    std::fflush(stdout);
    std::quick_exit(code);  // telemetry threads are not waited for
}
