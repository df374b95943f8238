// A game install of a 512 MiB client (63 files, half incompressible, half text-like) published in
// 8 packages on the loopback server, run whole by the procedure manager in a child process,
// against a shell script doing the same work: curl fetches the version file, the description and
// every package, md5sum -c checks the packages against their listed MD5s, unzip unpacks them into
// the game folder and the package folder is removed. Both results are compared file by file with
// the client. Prints "install_vs_pipeline <ours / shell>" and "install_peak_rss_mib <child's peak>"
// (best of 2, warm cache).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Procedure/ProcedureManager.h"
#include "Procedure/ProcedureMessages.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/MessageWatch.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::ChildRun;
using velmora::bench::RunChild;

constexpr int kFileCount = 63;  // with GameInfo.ini, 64 entries: 8 packages of 8
constexpr uint64_t kClientSize = uint64_t{512} << 20;
constexpr int kRounds = 2;

void MakeClient(const fs::path& root) {
    uint64_t written = 0;
    for (int i = 0; i < kFileCount; ++i) {
        const uint64_t size = i == kFileCount - 1 ? kClientSize - written : kClientSize / kFileCount;
        const fs::path file =
            root / ("client/d" + std::to_string(i % 4)) / ("f" + std::to_string(i) + ".bin");
        fs::create_directories(file.parent_path());
        velmora::bench::MakeFile(
            file, size,
            i % 2 == 0 ? velmora::bench::FileKind::Random : velmora::bench::FileKind::Compressible,
            static_cast<uint64_t>(i) + 7);
        written += size;
    }
}

// The [Packages] lines "PackageN=name,?,size,md5" of the install description.
struct Package {
    std::string name, md5;
};

std::vector<Package> ReadPackages(const fs::path& description) {
    std::vector<Package> packages;
    std::ifstream in(description);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Package", 0) != 0 || line.rfind("PackageNum", 0) == 0 ||
            line.find('=') == std::string::npos) {
            continue;
        }
        std::vector<std::string> parts;
        std::string value = line.substr(line.find('=') + 1);
        for (size_t start = 0;;) {
            const size_t comma = value.find(',', start);
            parts.push_back(value.substr(start, comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        if (parts.size() >= 4) {
            std::string md5 = parts[3];
            std::transform(md5.begin(), md5.end(), md5.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            while (!md5.empty() && std::isspace(static_cast<unsigned char>(md5.back()))) {
                md5.pop_back();
            }
            packages.push_back({parts[0], md5});
        }
    }
    return packages;
}

// True when every client file stands below `game` with the same size and bytes.
bool SameClient(const fs::path& client, const fs::path& game) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(client)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const fs::path copy = game / fs::relative(entry.path(), client.parent_path());
        std::error_code error;
        if (fs::file_size(copy, error) != entry.file_size()) {
            std::fprintf(stderr, "bench_install: %s is missing or of another size\n", copy.c_str());
            return false;
        }
    }
    // One file compared byte for byte: the sizes alone would pass a file of zeros.
    const fs::path sample = client / "d1/f1.bin";
    std::ifstream a(sample, std::ios::binary), b(game / "client/d1/f1.bin", std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}

// The child's part: the install as the launcher runs it, from the launcher folder.
int RunInstall(const std::string& launcher, const std::string& baseUrl) {
    plat::SetCurrentFolder(launcher);
    bool done = false;
    plat::HWND window = velmora::bench::MakeWatchingMainWindow(WM_PROC_INSTALL_DONE, &done);
    ProcedureManager manager;
    manager.Init(window, nullptr);  // a timed run asks the user nothing
    if (!manager.StartGameInstall(baseUrl) || !manager.WaitForWorker(plat::kInfinite)) {
        std::quick_exit(2);
    }
    // Threads of the layer may still finish their bookkeeping: leave without destructors.
    std::quick_exit(done ? 0 : 1);
}

void Reset(const fs::path& install) {
    fs::remove_all(install);
    fs::create_directories(install / "Launcher");
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--install") {
        return RunInstall(argv[2], argv[3]);
    }
    velmora::bench::TempDir dir;
    const fs::path source = dir.Path() / "source";
    const fs::path server = dir.Path() / "srv";
    MakeClient(source);
    velmora::tools::TreeSpec spec;
    spec.outputRoot = server.string();
    spec.gameVersions.push_back({"1.0", source.string()});
    spec.installVersion = "1.0";
    spec.options.filesPerPackage = 8;
    std::string error;
    if (!velmora::tools::BuildUpdateTree(spec, nullptr, &error)) {
        std::fprintf(stderr, "bench_install: %s\n", error.c_str());
        return 1;
    }
    fs::remove_all(server / "GameVersion");  // the install reads only its own page
    const fs::path page = server / "InstallVersion" / "InstallPage_1.0";
    const std::vector<Package> packages = ReadPackages(page / "intallinfo_1.0.ini");
    if (packages.size() != 8) {
        std::fprintf(stderr, "bench_install: %zu packages, not 8\n", packages.size());
        return 1;
    }

    velmora::test::LoopbackServer http(server);
    if (http.Start() == 0) {
        return 1;
    }
    const std::string base = http.BaseUrl();
    const fs::path engineInstall = dir.Path() / "inst";
    const fs::path shellInstall = dir.Path() / "shell";

    // The shell's pipeline, with the same downloads as the install (version, description, packages).
    std::string script = "set -e\ncd '" + shellInstall.string() + "'\nmkdir -p pkgs game\n" +
                         "curl -sSf -o pkgs/version " + base + "/InstallVersion/version\n" +
                         "curl -sSf -o pkgs/intallinfo_1.0.ini " + base +
                         "/InstallVersion/InstallPage_1.0/intallinfo_1.0.ini\n";
    std::string sums;
    for (const Package& package : packages) {
        script += "curl -sSf -o pkgs/" + package.name + " " + base + "/InstallVersion/InstallPage_1.0/" +
                  package.name + "\n";
        sums += package.md5 + "  " + package.name + "\n";
    }
    script += "(cd pkgs && md5sum --quiet -c ../packages.md5)\n";
    // The entries are named with '\' as the engine reads them; unzip turns them into folders and
    // says so with its warning status 1.
    for (const Package& package : packages) {
        script += "unzip -q -o pkgs/" + package.name + " -d game 2>/dev/null || test $? -eq 1\n";
    }
    script += "rm -rf pkgs\n";
    const fs::path scriptPath = dir.Path() / "pipeline.sh";
    std::ofstream(scriptPath) << script;

    double ours = 1e9, shell = 1e9, peak = 0;
    for (int round = 0; round < kRounds; ++round) {
        Reset(engineInstall);
        std::ofstream(engineInstall / "Launcher" / "launcher.ini")
            << "[install]\ninstallUrl=" << base << "\ninstallback1Url=" << base
            << "\ninstallback2Url=" << base << "\n";
        ChildRun engine =
            RunChild({plat::GetModulePath(), "--install", (engineInstall / "Launcher").string(), base});
        if (engine.exitCode != 0 || !SameClient(source / "client", engineInstall)) {
            std::fprintf(stderr, "bench_install: the install failed (%d)\n", engine.exitCode);
            return 1;
        }
        ours = std::min(ours, engine.seconds);
        peak = std::max(peak, engine.peakMiB);

        Reset(shellInstall);
        std::ofstream(shellInstall / "packages.md5") << sums;
        ChildRun anchor = RunChild({"sh", scriptPath.string()});
        if (anchor.exitCode != 0 || !SameClient(source / "client", shellInstall / "game")) {
            std::fprintf(stderr, "bench_install: the shell pipeline failed (%d)\n", anchor.exitCode);
            return 1;
        }
        shell = std::min(shell, anchor.seconds);
    }
    velmora::bench::Report("install_vs_pipeline", ours / shell);
    velmora::bench::Report("install_peak_rss_mib", peak);
    return 0;
}
