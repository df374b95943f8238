// A setup stopped for good in the middle of its copy, for the installer's tests:
//   setup_stuck_in_copy <install folder> <bytes>
// runs the install worker into the folder with one file, Launcher/Launcher.exe, four times <bytes>
// long, under a file-size limit of <bytes>. The write that meets the limit never returns (the
// signal it raises is caught by a handler that waits for ever), so the file's part stays as it
// is, <bytes> long, while the process lives: until the test kills it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "setup/core/InstallWorker.h"
#include "tests/setup/support/SetupTestSupport.h"

namespace {

void WaitForEver(int) {
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (argc != 3)
        return 2;
    const rlim_t bytes = std::strtoull(argv[2], nullptr, 10);
    velmora::test::TestPayload payload;
    payload.Add("Launcher\\Launcher.exe", std::string(4 * bytes, 'x'));
    signal(SIGXFSZ, WaitForEver);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    velmora::test::ProgressWindow window;
    InstallJob job;
    job.window = window.hwnd;
    job.installFolder = plat::Utf8ToWide(argv[1]);
    job.find = payload.Finder();
    return velmora::test::RunInstallWorker(job) == 1 ? 0 : 1;
}
