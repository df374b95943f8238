// The repair scan of an already correct client (10,000 files, 2 GiB), warm cache, against two
// anchors over the same files: `md5sum -c` (one process), and the repair's own work, CRC-32 of
// every file on as many workers as the repair uses, done by `rhash --crc32` through `xargs -P`
// (whose digests must equal the list's). The repair runs whole, on its worker, against a loopback
// server that publishes the client's own list, so it fetches the version and the list and then
// checks every file. Prints "repair_scan_vs_md5sum <ratio>" and "repair_scan_vs_crc32 <ratio>"
// (our time / the anchor's; best of 3).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Procedure/ProcedureManager.h"
#include "Procedure/ProcedureMessages.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/MessageWatch.h"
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

struct ListedFile {
    std::string path;  // with '/'
    std::string md5;   // lower case
    std::string crc;   // as the list writes it
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The version list's "FileN=path,MD5,CRC,size,flag" lines.
std::vector<ListedFile> ListedFiles(const std::string& listText) {
    std::vector<ListedFile> files;
    std::istringstream lines(listText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("File", 0) != 0 || line.find('=') == std::string::npos ||
            line.rfind("FileCount", 0) == 0) {
            continue;
        }
        std::string value = line.substr(line.find('=') + 1);
        const size_t first = value.find(',');
        ListedFile file{value.substr(0, first), Lower(value.substr(first + 1, 32)),
                        value.substr(first + 34, 8)};
        std::replace(file.path.begin(), file.path.end(), '\\', '/');
        files.push_back(file);
    }
    return files;
}

// The list writes a CRC-32 with its four bytes in reverse order; rhash writes it as a number.
std::string ListCrcAsNumber(const std::string& crc) {
    return Lower(crc.substr(6, 2) + crc.substr(4, 2) + crc.substr(2, 2) + crc.substr(0, 2));
}

// True when rhash's "<crc>  <path>" lines name every listed file once, with the listed CRC.
bool RhashAgrees(const std::vector<ListedFile>& files, const fs::path& output) {
    std::map<std::string, std::string> crcs;
    std::ifstream in(output);
    std::string crc, path;
    while (in >> crc >> path) {
        crcs[path] = crc;
    }
    if (crcs.size() != files.size()) {
        return false;
    }
    for (const ListedFile& file : files) {
        auto found = crcs.find(file.path);
        if (found == crcs.end() || found->second != ListCrcAsNumber(file.crc)) {
            std::fprintf(stderr, "rhash: %s %s, list %s\n", file.path.c_str(),
                         found == crcs.end() ? "missing" : found->second.c_str(), file.crc.c_str());
            return false;
        }
    }
    return true;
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
    const std::vector<ListedFile> files = ListedFiles(listText);
    {
        std::ofstream md5s(dir.Path() / "client.md5");
        std::ofstream names(dir.Path() / "client.names");
        for (const ListedFile& file : files) {
            md5s << file.md5 << "  " << file.path << "\n";
            names << file.path << "\n";
        }
    }

    velmora::test::LoopbackServer http(server);
    if (http.Start() == 0) {
        return 1;
    }
    std::ofstream(launcher / "launcher.ini")
        << "[repaire]\nrepaireUrl=" << http.BaseUrl() << "\nrepaireback1Url=" << http.BaseUrl()
        << "\nrepaireback2Url=" << http.BaseUrl() << "\n";
    plat::SetCurrentFolder(launcher.string());

    bool noNeed = false;
    plat::HWND window = velmora::bench::MakeWatchingMainWindow(WM_PROC_REPAIR_NO_NEED, &noNeed);
    ProcedureManager manager;
    manager.Init(window, nullptr);  // a timed run asks the user nothing

    const fs::path md5List = dir.Path() / "client.md5";
    std::string script = "cd '";
    script.append(root.string()).append("' && md5sum --quiet -c '").append(md5List.string()).append("'");
    const std::vector<std::string> anchorCommand = {"sh", "-c", script};
    // The repair's helpers: as many as FileCheckAhead starts.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    const std::string crcScript = "cd '" + root.string() + "' && xargs -P " + std::to_string(workers) +
                                  " -n 100 rhash --crc32 --simple < '" +
                                  (dir.Path() / "client.names").string() + "'";
    const std::vector<std::string> crcCommand = {"sh", "-c", crcScript};
    const fs::path crcOutput = dir.Path() / "rhash.out";
    if (velmora::bench::RunChild(crcCommand, crcOutput).exitCode != 0 || !RhashAgrees(files, crcOutput)) {
        std::fprintf(stderr, "rhash --crc32 failed or disagrees with the list\n");
        return 1;
    }
    // Warm the cache with one run of each.
    if (velmora::bench::RunChild(anchorCommand).exitCode != 0) {
        std::fprintf(stderr, "md5sum -c failed\n");
        return 1;
    }
    double ours = 1e9;
    double theirs = 1e9;
    double crcTheirs = 1e9;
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
        crcTheirs = std::min(crcTheirs, velmora::bench::RunChild(crcCommand).seconds);
    }
    plat::DestroyWindow(window);
    velmora::bench::Report("repair_scan_vs_md5sum", ours / theirs);
    velmora::bench::Report("repair_scan_vs_crc32", ours / crcTheirs);
    std::fprintf(stderr, "seconds: repair %.3f, md5sum %.3f, rhash %.3f\n", ours, theirs, crcTheirs);
    return 0;
}
