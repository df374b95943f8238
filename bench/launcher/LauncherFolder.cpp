/*
 * Lays out a launcher install in a temporary folder, with an update tree served over loopback on
 * request, and starts and kills the launcher in it. The constructor redirects the environment
 * before anything else, so that the setting overrides and later child processes see the new
 * folders. The server's address is known only once it runs, so launcher.ini is written last. No
 * handle of the launcher is kept: its processes are found again by their program path.
 */
#include "bench/launcher/LauncherFolder.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "telemetry/BuildSettings.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace velmora::bench {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Changes the environment of the whole process, replacing values already set; nothing puts the old
// ones back.
void PointEnvironmentAt(const fs::path& root) {
    const std::pair<const char*, const char*> variables[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
        {"TMPDIR", "tmp"},         {"VELMORA_MACHINE_DIR", "machine"},
    };
    for (const auto& [name, folder] : variables) {
        fs::create_directories(root / folder);
        setenv(name, (root / folder).c_str(), 1);
    }
}

// For "install" this writes installUrl, installback1Url and installback2Url. All three hold the
// same address, so falling back reaches no other server.
void WriteLauncherIni(const fs::path& folder, const std::string& base) {
    std::ofstream ini(folder / "launcher.ini");
    for (const char* section : {"install", "update", "repaire", "launcher"}) {
        ini << "[" << section << "]\n" << section << "Url=" << base << "\n";
        ini << section << "back1Url=" << base << "\n" << section << "back2Url=" << base << "\n";
    }
}

}  // namespace

LauncherFolder::LauncherFolder(bool withServer) {
    const fs::path root = dir_.Path();
    PointEnvironmentAt(root);
    const std::string launcher = ReadAll(VELMORA_LAUNCHER_PROGRAM);
    const fs::path folder = Folder();
    Write(folder / "Launcher.exe", launcher);
    // A file written through a stream gets no execute permission, and without it StartLauncher
    // could not run the program.
    fs::permissions(folder / "Launcher.exe", fs::perms::owner_all, fs::perm_options::add);
    fs::copy_file(VELMORA_BROWSER_MODULE, folder / "WebKitBrowser.bin");

    std::string base = "http://127.0.0.1:1";
    if (withServer) {
        Write(root / "pub/launcher/Launcher.exe", launcher);
        Write(root / "pub/game1/client/data/a.dat", std::string(200000, 'a'));
        // Same path and size as in game1 but other bytes, so the step from 1.0 to 2.0 has a change
        // to carry.
        Write(root / "pub/game2/client/data/a.dat", std::string(200000, 'b'));
        tools::TreeSpec spec;
        spec.outputRoot = (root / "srv").string();
        spec.launcherVersion = "1.0";
        spec.launcherFolder = (root / "pub/launcher").string();
        spec.gameVersions = {{"1.0", (root / "pub/game1").string()}, {"2.0", (root / "pub/game2").string()}};
        spec.installVersion = "1.0";
        std::string error;
        std::string list;
        // The calls run in order and stop at the first failure, whose text is then in `error`. The
        // list describes the published launcher as 1.0 and goes into the installed folder, so both
        // sides agree on the version.
        if (!tools::BuildUpdateTree(spec, nullptr, &error) ||
            !tools::MakeFileListText((root / "pub/launcher").string(), "1.0", &list, &error) ||
            !tools::WriteListFile((folder / "GameInfo.ini").string(), list, true, &error)) {
            throw std::runtime_error(error);
        }
        // The banner and news pages come from the same site, so the ready window shows real pages.
        fs::copy(VELMORA_LAUNCHER_PAGES_DIR, root / "srv/actv", fs::copy_options::recursive);
        // Started only after the tree and pages are complete; BaseUrl is read after Start.
        server_ = std::make_unique<velmora::test::LoopbackServer>(root / "srv");
        server_->Start();
        base = server_->BaseUrl();
        if (!SaveBuildSettingOverride(BuildSetting::ActivityBaseUrl, base)) {
            throw std::runtime_error("cannot write the machine hive");
        }
    }
    WriteLauncherIni(folder, base);
    if (!SaveBuildSettingOverride(BuildSetting::BiBaseUrl, base)) {
        throw std::runtime_error("cannot write the machine hive");
    }
}

LauncherFolder::~LauncherFolder() {
    // The launcher must be gone before its server stops and before dir_, destroyed after this
    // body, goes away.
    EndLauncher();
    if (server_ != nullptr) {
        server_->Stop();
    }
}

std::string LauncherFolder::Folder() const {
    return (dir_.Path() / "inst/Launcher").string();
}

bool LauncherFolder::StartLauncher() {
    std::unique_ptr<plat::Process> starter =
        plat::CreateProcess(plat::QuoteArgument(Folder() + "/Launcher.exe"), Folder());
    // A starter that runs longer than 30 s also gives false. True says only that it ended, not
    // that the window is up.
    return starter != nullptr && starter->Wait(30000) == plat::kWaitObject0;
}

int LauncherFolder::WindowProcess() const {
    for (const plat::ProcessInfo& process : plat::ListProcesses()) {
        if (process.exePath == Folder() + "/Launch.bin" || process.exePath == Folder() + "/Launcher.exe") {
            return process.pid;
        }
    }
    return 0;
}

void LauncherFolder::EndLauncher() {
    // Several processes may match, so the search repeats until none is left. Each kill is given up
    // to 500 x 2 ms, about 1 s, to take effect; a process still listed after that is killed again.
    for (int pid = WindowProcess(); pid != 0; pid = WindowProcess()) {
        kill(pid, SIGKILL);
        for (int wait = 0; wait < 500 && WindowProcess() == pid; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The next start finds no working copy, as a user's first start does.
    const std::string copy = Folder() + "/Launch.bin";
    for (int wait = 0; wait < 500 && plat::IsProgramFileRunning(copy); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    fs::remove(copy);
}

}  // namespace velmora::bench
