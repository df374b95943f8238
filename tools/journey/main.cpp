// journey-run: the suite's main job end to end on this machine's X display, served by nginx on
// 127.0.0.1 (see Journey.h). scripts/demo runs it; it prints each step and check, and where the
// screenshots are. Exit code 0 when the whole journey completed.
#include <fcntl.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/base/Process.h"
#include "tools/journey/Journey.h"
#include "tools/journey/NginxSite.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: journey-run --work DIR --setup PROGRAM --game PROGRAM --pages DIR\n"
    "                   (--launcher-folder DIR | --launcher-file NAME=FILE ...)\n"
    "                   [--shots DIR] [--slow] [--game-seconds N]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "journey-run: %s\n%s", message.c_str(), kUsage);
    return 2;
}

void AddFolderFiles(const std::string& folder, std::map<std::string, std::string>* files) {
    std::error_code code;
    for (auto it = fs::recursive_directory_iterator(folder, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        if (it->is_regular_file()) {
            (*files)[fs::relative(it->path(), folder).generic_string()] = fs::absolute(it->path()).string();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    velmora::tools::JourneyConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() { return std::string(argv[++i]); };
        if (option == "--work" && hasValue) {
            config.workFolder = value();
        } else if (option == "--shots" && hasValue) {
            config.shotsFolder = value();
        } else if (option == "--setup" && hasValue) {
            config.setupProgram = fs::absolute(value()).string();
        } else if (option == "--game" && hasValue) {
            config.gameProgram = fs::absolute(value()).string();
        } else if (option == "--pages" && hasValue) {
            config.pagesFolder = fs::absolute(value()).string();
        } else if (option == "--launcher-folder" && hasValue) {
            AddFolderFiles(value(), &config.launcherFiles);
        } else if (option == "--launcher-file" && hasValue) {
            const std::string pair = value();
            const size_t equals = pair.find('=');
            if (equals == std::string::npos) {
                return Fail("--launcher-file needs NAME=FILE");
            }
            config.launcherFiles[pair.substr(0, equals)] = fs::absolute(pair.substr(equals + 1)).string();
        } else if (option == "--slow") {
            config.slow = true;
        } else if (option == "--game-seconds" && hasValue) {
            config.gameSeconds = std::atoi(value().c_str());
        } else {
            return Fail("unknown or incomplete option " + option);
        }
    }
    if (config.workFolder.empty() || config.setupProgram.empty() || config.gameProgram.empty() ||
        config.pagesFolder.empty() || config.launcherFiles.count("Launcher.exe") == 0) {
        return Fail("--work, --setup, --game, --pages and a launcher folder with Launcher.exe are needed");
    }

    // Packages come at half a megabyte a second (below): the install and the patches show progress.
    config.stagePause = std::chrono::milliseconds(1500);
    // The journey's lines go to the terminal (through a copy that shares its file offset, so the
    // demo's own lines stay in order); the programs' own output (the launcher echoes its log) to
    // a file of the run.
    __gnu_cxx::stdio_filebuf<char> terminal(::dup(STDOUT_FILENO), std::ios::out);
    std::ostream out(&terminal);
    config.out = &out;
    velmora::tools::Journey journey(config);
    if (!journey.Prepare()) {
        return 1;
    }
    const std::string programsLog = config.workFolder + "/programs.log";
    const int programs = ::open(programsLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (programs >= 0) {
        ::dup2(programs, STDOUT_FILENO);
        ::dup2(programs, STDERR_FILENO);
        ::close(programs);
        journey.Say("   the programs' own output: " + programsLog);
    }
    velmora::tools::NginxSite nginx(journey.SiteFolder(), config.workFolder + "/nginx", "512k");
    std::string error;
    if (!nginx.Start(&error)) {
        journey.Say("   FAILED: " + error);
        return 1;
    }
    journey.Say("== nginx serves the site at " + nginx.BaseUrl() + " (configuration: " + nginx.ConfigPath() +
                ")");
    const std::string host = "127.0.0.1:" + std::to_string(nginx.Port());
    const bool completed = journey.PointSuiteAt(host, host) && journey.RunSetup() &&
                           journey.SelfPatchAndRelaunch() && journey.ReachReady() && journey.StartGame() &&
                           journey.Uninstall();
    nginx.Stop();
    journey.Say(completed ? "== the journey completed" : "== the journey stopped: " + journey.Failure());
    return completed ? 0 : 1;
}
