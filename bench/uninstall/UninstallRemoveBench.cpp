// The removal worker on an installation of 10,000 files in 500 folders against `rm -rf` of the
// same tree, warm cache. The worker runs whole (entry, running check, listing, entry and shortcut
// removal, one progress post per file, files, folders deepest first) on this thread; its posts
// wait in the queue of a window that is not served meanwhile. The user's folders and the machine
// hive point into the benchmark's own folder. Prints "uninstall_remove_vs_rm <ratio>" (our time /
// rm's; best of 3).
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "bench/support/BenchSupport.h"
#include "platform/base/Registry.h"
#include "platform/ui/Window.h"
#include "uninstall/RunUninstall.h"
#include "uninstall/UninstallKey.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 20;
constexpr int kRounds = 3;

// 10,000 files of a few hundred bytes below 500 folders, two levels deep, plus the launcher.
void MakeInstallation(const fs::path& root) {
    const std::string content(512, 'v');
    for (int folder = 0; folder < kFolders; ++folder) {
        char name[64] = {};
        std::snprintf(name, sizeof(name), "client/data%02d/pack%03d", folder % 25, folder);
        const fs::path path = root / name;
        fs::create_directories(path);
        const int files = folder == 0 ? kFilesPerFolder - 1 : kFilesPerFolder;
        for (int file = 0; file < files; ++file) {
            std::ofstream(path / ("f" + std::to_string(file) + ".dat"), std::ios::binary) << content;
        }
    }
    fs::create_directories(root / "Launcher");
    std::ofstream(root / "Launcher" / "Launcher.exe", std::ios::binary) << content;
}

void WriteEntry(const fs::path& root) {
    plat::RegKeyPtr key;
    const std::wstring path = std::wstring(kUninstallKeyPath) + L"\\" + UNINSTALL_GUID;
    if (plat::RegCreateKey(plat::Hive::LocalMachine, path, plat::kKeyWow64_32Key, key) != 0) {
        throw std::runtime_error("cannot write the uninstall entry");
    }
    key->SetString(L"InstallLocation", root.wstring());
    key->SetString(L"LinkName", L"Velmora");
    key->SetString(L"LauncherPath", (root / "Launcher").wstring());
    key->SetString(L"LauncherRun", L"Launcher.exe");
    key->SetString(L"GamePath", L"client");
    key->SetString(L"GameRun", L"Velmora.exe");
}

void PointUserFoldersInto(const fs::path& base) {
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_DESKTOP_DIR", "home/Desktop"},
        {"VELMORA_MACHINE_DIR", "machine"},
    };
    for (const auto& [variable, folder] : folders) {
        fs::create_directories(base / folder);
        setenv(variable, (base / folder).c_str(), 1);
    }
}

void NoMessage(const std::wstring& text, plat::HWND) {
    throw std::runtime_error("the removal refused: " + std::string(text.begin(), text.end()));
}

}  // namespace

int main() {
    velmora::bench::TempDir dir;
    PointUserFoldersInto(dir.Path());
    const fs::path install = dir.Path() / "home" / "Velmora";
    const fs::path copy = dir.Path() / "copy";

    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < kRounds; ++round) {
        MakeInstallation(install);
        MakeInstallation(copy);
        WriteEntry(install);
        plat::WindowSpec spec;
        spec.className = "RemovalBench";
        spec.messageOnly = true;
        const plat::HWND window = plat::CreateWindow(spec, nullptr);
        bool removed = false;
        const double ours = velmora::bench::TimeSeconds([&] { removed = RunUninstall(window, NoMessage); });
        plat::DestroyWindow(window);
        const velmora::bench::ChildRun rm = velmora::bench::RunChild({"rm", "-rf", copy.string()});
        if (!removed || fs::exists(install) || rm.exitCode != 0 || fs::exists(copy)) {
            std::fprintf(stderr, "uninstall bench: a removal left files behind\n");
            return 1;
        }
        best = std::min(best, ours / rm.seconds);
    }
    velmora::bench::Report("uninstall_remove_vs_rm", best);
    return 0;
}
