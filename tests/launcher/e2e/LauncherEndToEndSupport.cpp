/*
 * Sets up below the current folder all that a launcher run needs, then starts the program and
 * watches it from outside through its processes, the game's record and its log files. The
 * constructor writes the published folders under "pub", has the tree builder turn them into "srv"
 * and serves that, before it fills "inst/Launcher". The server has to start before the launcher's
 * ini and the telemetry setting are written, because both take their address from it. Most paths
 * are relative, so the current folder must stay the same while a run exists.
 */
#include "tests/launcher/e2e/LauncherEndToEndSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "telemetry/BuildSettings.h"
#include "tests/Procedure/EndToEndSupport.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace velmora::test {

namespace fs = std::filesystem;

namespace {

std::string BinaryDir() {
    const char* binary = std::getenv("VELMORA_TEST_BINARY_DIR");
    return binary != nullptr ? binary : ".";
}

// A file that cannot be opened gives an empty string and no error, so Logs() may be called before
// either log exists.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Version 2 keeps the program and readme.txt, changes a.dat and adds b.dat, so a patch from
// version 1 meets unchanged, changed and new files. Any other number gives the files of version 1.
FileSet GameVersion(int version) {
    FileSet files = {
        {"client/Velmora.exe", ReadAll(GameRecorderPath())},
        {"client/data/a.dat", NoiseBytes(40000, 1)},
        {"readme.txt", "version one\n"},
    };
    if (version == 2) {
        // Overwrites bytes 100 to 131 of the 40000, so the two versions of this file differ in one
        // small range.
        files["client/data/a.dat"].replace(100, 32, NoiseBytes(32, 2));
        files["client/data/b.dat"] = NoiseBytes(10000, 3);
    }
    return files;
}

}  // namespace

std::string LauncherProgramPath() {
    return BinaryDir() + "/launcher/app/Launcher.exe";
}

std::string GameRecorderPath() {
    return BinaryDir() + "/tests/launcher/e2e/launcher_game_recorder";
}

LauncherRun::LauncherRun() {
    const std::string launcher = ReadAll(LauncherProgramPath());
    // The published launcher brings one more file, so the self patch has work and restarts.
    WriteFileSet("pub/launcher2", {{"Launcher.exe", launcher}, {"res/notes.txt", "launcher two\n"}});
    WriteFileSet("pub/game1", GameVersion(1));
    WriteFileSet("pub/game2", GameVersion(2));
    tools::TreeSpec spec;
    spec.outputRoot = fs::absolute("srv").string();
    spec.launcherVersion = "2.0";
    spec.launcherFolder = fs::absolute("pub/launcher2").string();
    spec.gameVersions = {{"1.0", fs::absolute("pub/game1").string()},
                         {"2.0", fs::absolute("pub/game2").string()}};
    // A fresh install starts at 1.0 although 2.0 is offered, so the launcher still has a game
    // patch to apply, which brings b.dat.
    spec.installVersion = "1.0";
    std::string error;
    // A failure here marks the test as failed but does not stop it: the constructor goes on and
    // the test body still runs.
    if (!tools::BuildUpdateTree(spec, nullptr, &error)) {
        ADD_FAILURE() << error;
    }
    server_ = std::make_unique<LoopbackServer>(fs::absolute("srv"));
    EXPECT_NE(server_->Start(), 0);

    // The installed launcher of version 1.0: the program alone, with its own file list.
    WriteFileSet("pub/launcher1", {{"Launcher.exe", launcher}});
    WriteFileSet(LauncherFolder(), {{"Launcher.exe", launcher}});
    fs::permissions(LauncherFolder() / "Launcher.exe", fs::perms::owner_all, fs::perm_options::add);
    // The browser module the program loads for its pages lies beside it.
    fs::copy_file(BinaryDir() + "/platform/ui/webkit/WebKitBrowser.bin",
                  LauncherFolder() / "WebKitBrowser.bin");
    // The list is made from "pub/launcher1" because the launcher folder by now also holds the
    // browser module, which would otherwise be listed as a launcher file.
    std::string list;
    EXPECT_TRUE(tools::MakeFileListText(fs::absolute("pub/launcher1").string(), "1.0", &list, &error))
        << error;
    EXPECT_TRUE(tools::WriteListFile((LauncherFolder() / "GameInfo.ini").string(), list, true, &error))
        << error;
    WriteLauncherIni(LauncherFolder(), server_->BaseUrl(), server_->BaseUrl(), server_->BaseUrl());

    // Telemetry to the loopback server; the runtime the game needs is registered.
    EXPECT_TRUE(SaveBuildSettingOverride(BuildSetting::BiBaseUrl, server_->BaseUrl()));
    plat::RegKeyPtr runtime;
    EXPECT_EQ(
        plat::RegCreateKey(plat::Hive::LocalMachine,
                           L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6E8D947A-"
                           L"316B-3EAC-A2B5-C9D0C19F7E37}",
                           0, runtime),
        0);
    EXPECT_EQ(
        runtime->SetString(L"DisplayName", L"Microsoft Visual C++ 2013 Redistributable (x64) - 12.0.40664"),
        0);
}

LauncherRun::~LauncherRun() {
    // A run that failed may have left a launcher waiting for an answer: end it by its id.
    const std::string folder = fs::absolute(LauncherFolder()).string();
    for (const plat::ProcessInfo& process : plat::ListProcesses()) {
        // Full paths are compared, so launchers running from other folders are left alone.
        if (process.exePath == folder + "/Launcher.exe" || process.exePath == folder + "/Launch.bin") {
            plat::TerminateProcess(process.pid, 1);
        }
    }
    server_->Stop();
}

fs::path LauncherRun::LauncherFolder() const {
    return "inst/Launcher";
}

// The variable is set in the test's own environment for the started program to inherit, and
// removed afterwards so that a later StartAgain() does not press the button. The else branch
// clears a value the test itself was started with.
bool LauncherRun::Start(bool pressStart) {
    if (pressStart) {
        setenv("VELMORA_LAUNCHER_PRESS_START", "1", 1);
    } else {
        unsetenv("VELMORA_LAUNCHER_PRESS_START");
    }
    const int status = StartAgain();
    unsetenv("VELMORA_LAUNCHER_PRESS_START");
    // An exit status of 1 still counts as started; StartAgain() reports a failed start or a
    // time-out as -1.
    return status >= 0;
}

// Waits for the starter alone, at most 30 seconds; the working copy it leaves running is what
// WaitForLauncherEnd() watches.
int LauncherRun::StartAgain() {
    const fs::path program = fs::absolute(LauncherFolder() / "Launcher.exe");
    std::unique_ptr<plat::Process> starter =
        plat::CreateProcess(plat::QuoteArgument(program.string()), fs::absolute(LauncherFolder()).string());
    if (starter == nullptr || starter->Wait(30000) != plat::kWaitObject0) {
        return -1;
    }
    return static_cast<int>(starter->ExitCode());
}

bool LauncherRun::WaitForLauncherEnd(int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const std::string folder = fs::absolute(LauncherFolder()).string();
    while (std::chrono::steady_clock::now() < end) {
        // Both names are checked because the work passes from Launcher.exe to Launch.bin and,
        // after a self patch, back to Launcher.exe.
        if (!plat::IsProgramFileRunning(folder + "/Launcher.exe") &&
            !plat::IsProgramFileRunning(folder + "/Launch.bin")) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<std::string> LauncherRun::GameRecord() const {
    std::vector<std::string> lines;
    std::ifstream in("inst/client/game-started.txt");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LauncherRun::WaitForGameRecord(int seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Nothing here deletes an earlier record, so once a game has run in this folder the wait ends
    // at once with the record found there.
    while (!fs::exists("inst/client/game-started.txt") && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return GameRecord();
}

std::string LauncherRun::Logs() const {
    // The backup holds the older lines and comes first, so the text reads in order of time and a
    // search or count covers starts on both sides of the rotation.
    return ReadAll(LauncherFolder() / "Launch.log.bak") + ReadAll(LauncherFolder() / "Launch.log");
}

}  // namespace velmora::test
