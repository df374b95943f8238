// One patch step of 1,000 files and 512 MiB (new files in LZMA blocks of at most 16 MiB, files
// updated by diffs, deleted files) applied by the engine in a child process, against a shell
// script doing the same work with md5sum -c, unzip, xz (the new files as ".lzma" streams),
// xdelta3 -d, cp and rm. Prints "patch_step_vs_shell <ours / shell>" and "patch_step_peak_rss_mib <engine's
// peak>".
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench/support/BenchSupport.h"
#include "engine/patch/KoPatchUser.h"
#include "engine/patch/KoPatcher_xdelta.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "tests/fixtures/packages/LzmaBlockWriter.h"
#include "tests/fixtures/packages/ZipWriter.h"
#include "tools/tree-builder/PackageWriter.h"
#include "tools/tree-builder/TreeFiles.h"

namespace fs = std::filesystem;
using namespace velmora::bench;
using velmora::fixtures::ZipWriter;
using velmora::tools::PackedFile;

namespace {

constexpr int kNewFiles = 400, kUpdatedFiles = 400, kDeletedFiles = 200;
constexpr uint64_t kNewSize = 280 << 10, kBigNewSize = 40ull << 20, kUpdatedSize = 640 << 10,
                   kDeletedSize = 320 << 10;
constexpr size_t kBlockSize = 16u << 20;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string Lower(std::string hex) {
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::tolower(c); });
    return hex;
}

// Writes the old game, the engine's step folder and the shell's package and script below `root`.
// The script does the engine's work in the engine's order: it checks the package's MD5, unpacks
// it, checks the MD5 of every file it will update, decodes and applies the diffs beside the game,
// checks the MD5 of every result, puts the results in place and deletes the deleted files. Like
// the engine it makes its folders once and deletes in one batch.
void MakeStep(const fs::path& root) {
    const fs::path game = root / "game.orig", work = root / "work", step = root / "step.orig";
    fs::create_directories(step);
    std::vector<PackedFile> files;
    ZipWriter shellZip((root / "shell.zip").string());
    std::string oldSums, newSums, produce, deletions;
    for (int i = 0; i < kNewFiles; ++i) {
        std::string name = "new/n" + std::to_string(i) + ".bin";
        fs::path plain = work / name;
        fs::create_directories(plain.parent_path());
        MakeFile(plain, i < 2 ? kBigNewSize : kNewSize, FileKind::Compressible, 1000 + i);
        fs::path packed = work / (name + ".lzma-blocks");
        velmora::fixtures::WriteLzmaBlockFile(plain.string(), packed.string(),
                                              {.blockSize = kBlockSize, .level = 1});
        const std::string md5 = velmora::tools::FileMd5(plain.string());
        files.push_back({"new\\n" + std::to_string(i) + ".bin", 1, packed.string(), false, md5, ""});
        shellZip.Add(name + ".lzma", velmora::fixtures::EncodeLzmaAloneStream(ReadAll(plain), 1),
                     ZipWriter::Method::kStored);
        produce += "xz --format=lzma -dc swork/" + name + ".lzma > swork/out/" + name + "\n";
        newSums += Lower(md5) + "  " + name + "\n";
    }
    for (int i = 0; i < kUpdatedFiles; ++i) {
        std::string name = "upd/u" + std::to_string(i) + ".bin";
        fs::create_directories((game / name).parent_path());
        MakeFile(game / name, kUpdatedSize, FileKind::Compressible, 5000 + i);
        std::string content = ReadAll(game / name);
        for (size_t at = 1000; at + 64 < content.size(); at += 150000) {
            std::fill(content.begin() + at, content.begin() + at + 64, static_cast<char>('A' + i % 26));
        }
        WriteAll(work / name, content);
        fs::path diff = work / (name + ".diff");
        KoPatcher_xdelta::Instance()->MakePatch((game / name).string(), (work / name).string(),
                                                diff.string());
        const std::string md5New = velmora::tools::FileMd5((work / name).string());
        const std::string md5Old = velmora::tools::FileMd5((game / name).string());
        files.push_back({"upd\\u" + std::to_string(i) + ".bin", 2, diff.string(), false, md5New, md5Old});
        shellZip.Add(name, ReadAll(diff).substr(5), ZipWriter::Method::kStored);
        produce += "xdelta3 -d -f -s game/" + name + " swork/" + name + " swork/out/" + name + "\n";
        oldSums += Lower(md5Old) + "  game/" + name + "\n";
        newSums += Lower(md5New) + "  " + name + "\n";
    }
    for (int i = 0; i < kDeletedFiles; ++i) {
        std::string name = "del/d" + std::to_string(i) + ".bin";
        fs::create_directories((game / name).parent_path());
        MakeFile(game / name, kDeletedSize, FileKind::Compressible, 9000 + i);
        files.push_back({"del\\d" + std::to_string(i) + ".bin", 3, "", false, "", ""});
        deletions += " game/" + name;
    }
    shellZip.Close();
    WriteAll(root / "package.md5",
             Lower(velmora::tools::FileMd5((root / "shell.zip").string())) + "  shell.zip\n");
    WriteAll(root / "old.md5", oldSums);
    WriteAll(root / "new.md5", newSums);
    WriteAll(root / "shell.sh", "set -e\ncd " + Quote(root) +
                                    "\nmkdir -p swork/out/new swork/out/upd\n"
                                    "md5sum --quiet -c package.md5\n"
                                    "unzip -q -o shell.zip -d swork\n"
                                    "md5sum --quiet -c old.md5\n" +
                                    produce +
                                    "(cd swork/out && md5sum --quiet -c ../../new.md5)\n"
                                    "cp -R swork/out/. game/\n"
                                    "rm -f" +
                                    deletions + "\nrm -rf swork\n");
    WriteAll(game / "GameInfo.ini", "[Version]\nVersion=1\n");

    std::vector<velmora::tools::WrittenPackage> packages;
    std::string error;
    if (!velmora::tools::WritePackages(step.string(), "patch_", files, 250, &packages, &error)) {
        throw std::runtime_error(error);
    }
    WriteAll(step / "patchinfo_1_2.ini", "[PatchVersion]\nVersionOld=1\nVersionNew=2\n" +
                                             velmora::tools::PackagesIniText(packages, true));
    fs::remove_all(work);
}

void Reset(const fs::path& root) {
    for (const char* name : {"game", "step", "launcher", "swork"}) {
        fs::remove_all(root / name);
    }
    fs::copy(root / "game.orig", root / "game", fs::copy_options::recursive);
    fs::copy(root / "step.orig", root / "step", fs::copy_options::recursive);
    fs::create_directories(root / "launcher");
}

// The child's part: one patch step from the launcher folder, as the game patch run calls it.
int RunStep(const std::string& root) {
    plat::SetCurrentFolder((fs::path(root) / "launcher").string());
    KoPatchUser user(nullptr);
    user.SetPatchInfo("patchinfo_1_2.ini", "..\\step");
    user.m_strGameDir = "..\\game";
    return user.UpdatePatchFile();
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--step") {
        return RunStep(argv[2]);
    }
    TempDir dir;
    MakeStep(dir.Path());
    double ours = 1e9, shell = 1e9, peak = 0;
    for (int round = 0; round < 2; ++round) {
        Reset(dir.Path());
        ChildRun engine = RunChild({plat::GetModulePath(), "--step", dir.Path().string()});
        if (engine.exitCode != 0 || !fs::exists(dir.Path() / "game/new/n0.bin") ||
            fs::exists(dir.Path() / "game/del/d0.bin")) {
            std::fprintf(stderr, "bench_patch_step: the engine's step failed (%d)\n", engine.exitCode);
            return 1;
        }
        ours = std::min(ours, engine.seconds);
        peak = std::max(peak, engine.peakMiB);
        Reset(dir.Path());
        ChildRun anchor = RunChild({"sh", (dir.Path() / "shell.sh").string()});
        if (anchor.exitCode != 0 || !fs::exists(dir.Path() / "game/new/n0.bin") ||
            fs::exists(dir.Path() / "game/del/d0.bin")) {
            std::fprintf(stderr, "bench_patch_step: the shell script failed\n");
            return 1;
        }
        shell = std::min(shell, anchor.seconds);
    }
    Report("patch_step_vs_shell", ours / shell);
    Report("patch_step_peak_rss_mib", peak);
    return 0;
}
