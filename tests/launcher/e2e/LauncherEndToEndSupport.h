#pragma once
// The setting of the launcher's end-to-end tests: a published launcher (the built Launcher.exe
// plus a file of the new version) and two game versions whose client program is the stand-in
// game, an update-server tree of them served on 127.0.0.1, and an install folder whose launcher
// folder holds the launcher of the old version. Telemetry goes to the same server.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/fixtures/server/LoopbackServer.h"

namespace velmora::test {

class LauncherRun {
public:
    // Builds the tree and the install folder below the current folder and starts the server.
    LauncherRun();
    ~LauncherRun();

    // The launcher folder of the install folder ("inst/Launcher").
    std::filesystem::path LauncherFolder() const;
    // Starts Launcher.exe of the launcher folder there as the installer does (no arguments), with
    // the start button pressed once the run is ready; false when it could not be started.
    bool Start(bool pressStart = true);
    // Starts Launcher.exe there again, as the user would, and waits for that start to end; its
    // exit status, or -1 when it could not be started or did not end in time.
    int StartAgain();
    // Waits until every launcher process of the launcher folder has ended; false on time-out.
    bool WaitForLauncherEnd(int seconds);
    // The lines the stand-in game wrote (command line, working folder); empty before it ran.
    std::vector<std::string> GameRecord() const;
    // The game outlives the launcher that started it: waits for its record; empty on time-out.
    std::vector<std::string> WaitForGameRecord(int seconds) const;
    // The lines of the launcher folder's "Launch.log" and "Launch.log.bak" together.
    std::string Logs() const;

    LoopbackServer& Server() { return *server_; }

private:
    std::unique_ptr<LoopbackServer> server_;
};

// Programs of the build.
std::string LauncherProgramPath();
std::string GameRecorderPath();

}  // namespace velmora::test
