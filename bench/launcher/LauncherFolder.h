#pragma once
// An install folder for the launcher's benchmarks, below a fresh temporary folder that HOME, the
// XDG folders, TMPDIR and the layer's machine-state folder point into (for this process and its
// children). With a server, a loopback update server publishes a launcher of the installed
// version, two game versions and the banner and news pages, so that a start of the launcher
// installs and patches the game and waits ready with its pages shown; without one, launcher.ini
// names a closed port and the self patch fails at once. Telemetry goes to the loopback server, or
// to the closed port. Single-threaded.
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "tests/fixtures/server/LoopbackServer.h"

namespace velmora::bench {

class LauncherFolder {
public:
    explicit LauncherFolder(bool withServer);
    ~LauncherFolder();

    // The launcher folder, absolute.
    std::string Folder() const;
    // Starts Launcher.exe of the folder as the installer does and waits for the starter to end;
    // false when it could not be started.
    bool StartLauncher();
    // The process id of the launcher's window process, or 0 while none runs.
    int WindowProcess() const;
    // Ends every process running from the launcher folder (by its id) and waits for them.
    void EndLauncher();

private:
    TempDir dir_;
    std::unique_ptr<velmora::test::LoopbackServer> server_;
};

}  // namespace velmora::bench
