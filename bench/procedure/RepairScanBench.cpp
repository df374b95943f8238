// The repair scan of an already correct client (10,000 files, 2 GiB) against `md5sum -c` over the
// same files, warm cache. The repair runs whole, on its worker, against a loopback server that
// publishes the client's own list, so it fetches the version and the list and then checks every
// file. Prints "repair_scan_vs_md5sum <ratio>" (our time / md5sum's; best of 3).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Procedure/ProcedureManager.h"
#include "Procedure/ProcedureMessages.h"
#include "bench/support/BenchSupport.h"
#include "platform/base/Files.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::TempDir;

constexpr int kFileCount = 10000;
constexpr uint64_t kTotalSize = uint64_t{2} << 30;
constexpr int kRounds = 3;

// Sizes from 1/4 to 7/4 of the mean, so the files are not all alike; they add up to kTotalSize.
void MakeClient(const fs::path& root) {
    const uint64_t mean = kTotalSize / kFileCount;
    uint64_t written = 0;
    for (int i = 0; i < kFileCount; ++i) {
        uint64_t size = mean / 4 + (mean * 3 / 2) * static_cast<uint64_t>(i % 101) / 100;
        if (i == kFileCount - 1) {
            size = kTotalSize > written ? kTotalSize - written : 0;
        }
        char name[64] = {};
        std::snprintf(name, sizeof(name), "client/d%d/f%d.bin", i % 50, i);
        const fs::path file = root / name;
        fs::create_directories(file.parent_path());
        velmora::bench::MakeFile(file, size, velmora::bench::FileKind::Random, static_cast<uint64_t>(i) + 1);
        written += size;
    }
}

// md5sum's check list from the version list's "FileN=path,MD5,CRC,size,flag" lines.
void WriteMd5List(const std::string& listText, const fs::path& target) {
    std::istringstream lines(listText);
    std::ofstream out(target);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("File", 0) != 0 || line.find('=') == std::string::npos ||
            line.rfind("FileCount", 0) == 0) {
            continue;
        }
        std::string value = line.substr(line.find('=') + 1);
        const size_t first = value.find(',');
        std::string path = value.substr(0, first);
        std::string md5 = value.substr(first + 1, 32);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::transform(md5.begin(), md5.end(), md5.begin(), [](unsigned char c) { return std::tolower(c); });
        out << md5 << "  " << path << "\n";
    }
}

}  // namespace

int main() {
    TempDir dir;
    const fs::path root = dir.Path() / "inst";
    const fs::path launcher = root / "Launcher";
    const fs::path server = dir.Path() / "srv";
    fs::create_directories(launcher);
    MakeClient(root);

    std::string listText;
    std::string error;
    if (!velmora::tools::MakeFileListText(root.string(), "1.0", &listText, &error)) {
        std::fprintf(stderr, "list: %s\n", error.c_str());
        return 1;
    }
    fs::create_directories(server / "GameVersion" / "Game_1.0");
    std::ofstream(server / "GameVersion" / "version") << "1.0";
    if (!velmora::tools::WriteListFile((server / "GameVersion" / "Game_1.0" / "GameInfo.ini").string(),
                                       listText, true, &error) ||
        !velmora::tools::WriteListFile((root / "GameInfo.ini").string(), listText, true, &error)) {
        std::fprintf(stderr, "list: %s\n", error.c_str());
        return 1;
    }
    WriteMd5List(listText, dir.Path() / "client.md5");

    velmora::test::LoopbackServer http(server);
    if (http.Start() == 0) {
        return 1;
    }
    std::ofstream(launcher / "launcher.ini")
        << "[repaire]\nrepaireUrl=" << http.BaseUrl() << "\nrepaireback1Url=" << http.BaseUrl()
        << "\nrepaireback2Url=" << http.BaseUrl() << "\n";
    plat::SetCurrentFolder(launcher.string());

    bool noNeed = false;
    plat::WindowSpec spec;
    spec.className = "BenchMainWindow";
    spec.messageOnly = true;
    plat::HWND window = plat::CreateWindow(
        spec, [&noNeed](plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
            if (message == WM_PROC_REPAIR_NO_NEED) {
                noNeed = true;
            }
            return message < 0x4500 ? plat::DefWindowProc(hwnd, message, wParam, lParam) : 0;
        });
    ProcedureManager manager;
    manager.Init(window);

    const fs::path md5List = dir.Path() / "client.md5";
    std::string script = "cd '";
    script.append(root.string()).append("' && md5sum --quiet -c '").append(md5List.string()).append("'");
    const std::vector<std::string> anchorCommand = {"sh", "-c", script};
    // Warm the cache with one run of each.
    if (velmora::bench::RunChild(anchorCommand).exitCode != 0) {
        std::fprintf(stderr, "md5sum -c failed\n");
        return 1;
    }
    double ours = 1e9;
    double theirs = 1e9;
    for (int round = 0; round <= kRounds; ++round) {
        noNeed = false;
        const double seconds = velmora::bench::TimeSeconds([&] {
            manager.StartGameRepair(http.BaseUrl());
            manager.WaitForWorker(plat::kInfinite);
        });
        if (!noNeed) {
            std::fprintf(stderr, "the repair did not find the client correct\n");
            return 1;
        }
        if (round == 0) {
            continue;  // the warm-up run
        }
        ours = std::min(ours, seconds);
        theirs = std::min(theirs, velmora::bench::RunChild(anchorCommand).seconds);
    }
    plat::DestroyWindow(window);
    velmora::bench::Report("repair_scan_vs_md5sum", ours / theirs);
    return 0;
}
