/*
 * Builds the tree in a fixed order: the launcher folder, a full copy of each game version, one
 * patch step per consecutive pair, then the install page. The file maps gathered while copying the
 * versions are kept, so the steps compare digests and sizes without listing the input folders
 * again. Packed files, diffs and lists bound for packages are first written to a work folder below
 * the output root, which is removed at the end whether or not the build succeeded. Failures travel
 * as a false result with a text in `error`, and each later stage is skipped once one has failed.
 */
#include "tools/tree-builder/TreeBuilder.h"

#include <filesystem>

#include "engine/patch/ContainedPath.h"
#include "engine/patch/KoPatcher_xdelta.h"
#include "tests/fixtures/crypt/CryptWriter.h"
#include "tests/fixtures/packages/LzmaBlockWriter.h"
#include "tools/tree-builder/PackageWriter.h"
#include "tools/tree-builder/TreeFiles.h"

namespace fs = std::filesystem;

namespace velmora::tools {
namespace {

using FileMap = std::map<std::string, VersionFile>;

std::string Join(const std::string& a, const std::string& b) {
    return (fs::path(a) / b).string();
}

// A folder of the server that the procedures read: the version file beside one folder per version.
bool WriteVersionFolder(const std::string& root, const std::string& area, const std::string& prefix,
                        const std::string& version, const FileMap& files, bool encipher, std::string* error) {
    // Area "GameVersion", prefix "Game_" and version "1.2" give GameVersion/Game_1.2 below the
    // root. The generated list cannot collide with a copied file, because the map leaves out a
    // top-level GameInfo.ini.
    std::string folder = Join(Join(root, area), prefix + version);
    return CopyVersionFiles(files, folder, error) &&
           WriteListFile(Join(folder, "GameInfo.ini"), FileListText(version, files), encipher, error);
}

// Writes one patch step; a new object is made for each step, with its own work folder, so the
// numbered work files of two steps never meet. It keeps a reference to the options, which must
// outlive it. The packing helpers return a PackedFile rather than a result flag and report failure
// through `error_`, which Write must test after each call.
class StepWriter {
public:
    StepWriter(const TreeOptions& options, std::string folder, std::string work)
        : options_(options), folder_(std::move(folder)), work_(std::move(work)) {}

    // Compares the two maps by path and digest: a path only in `after` is new, one in both with
    // different MD5s is an update, one only in `before` is a deletion, and equal digests produce
    // no entry. On failure the summary may already hold some of the paths.
    bool Write(const std::string& from, const std::string& to, const FileMap& before, const FileMap& after,
               const std::string& listBytes, StepSummary* summary, std::string* error) {
        summary->from = from;
        summary->to = to;
        std::vector<PackedFile> files;
        for (const auto& [path, file] : after) {
            auto old = before.find(path);
            if (old == before.end()) {
                files.push_back(Whole(path, 1, file));
                summary->added.push_back(path);
            } else if (old->second.md5 != file.md5) {
                // Only a diff entry carries an old MD5, so an empty `md5Old` marks a whole-file
                // update. The test has to come before the entry is moved into `files`.
                PackedFile packed = Updated(path, old->second, file);
                (packed.md5Old.empty() ? summary->updatedWhole : summary->updatedByDiff).push_back(path);
                files.push_back(std::move(packed));
            }
            // Stops at the first file that could not be packed or diffed, before its unusable
            // entry can reach a package.
            if (!error_.empty()) {
                *error = error_;
                return false;
            }
        }
        for (const auto& [path, file] : before) {
            if (after.count(path) == 0) {
                // A deletion has no bytes to store, so its file path and both digests stay empty;
                // it exists only as a line of the description.
                files.push_back({path, 3, "", false, "", ""});
                summary->deleted.push_back(path);
            }
        }
        std::string listFile = Join(work_, "GameInfo.ini");
        if (!WriteBytes(listFile, listBytes, error)) {
            return false;
        }
        // The new version list travels as an ordinary whole-file update. Its MD5 is taken from the
        // file just written, so it covers the enciphered bytes when lists are enciphered. It is
        // not entered in the summary.
        files.push_back({"GameInfo.ini", 2, listFile, true, FileMd5(listFile), ""});

        std::vector<WrittenPackage> packages;
        if (!WritePackages(folder_, "patch_", files, options_.filesPerPackage, &packages, error)) {
            return false;
        }
        std::string text = "[PatchVersion]\r\nVersionOld=" + from + "\r\nVersionNew=" + to + "\r\n" +
                           PackagesIniText(packages, true);
        return WriteListFile(Join(folder_, "patchinfo_" + from + "_" + to + ".ini"), text,
                             options_.encipherPatchInfo, error);
    }

private:
    // Gives entry0, entry1 and so on. Each file must keep its own name until WritePackages has
    // read it, since the entries refer to it by path.
    std::string NextWorkFile() { return Join(work_, "entry" + std::to_string(counter_++)); }

    // Without LZMA packing the entry points straight at the input file and the zip deflates it.
    // With packing it points at a work file that the zip stores as it is. The digest is that of
    // the unpacked file in both cases.
    PackedFile Whole(const std::string& path, int op, const VersionFile& file) {
        if (!options_.lzmaPack) {
            return {path, op, file.nativePath, true, file.md5, ""};
        }
        std::string packed = NextWorkFile();
        if (!fixtures::WriteLzmaBlockFile(file.nativePath, packed,
                                          {.blockSize = options_.lzmaBlockSize,
                                           .level = options_.lzmaLevel,
                                           .endMark = options_.lzmaEndMark})) {
            error_ = "cannot pack " + file.nativePath;
        }
        return {path, op, packed, false, file.md5, ""};
    }

    // The whole-file entry is built first because it is both the fallback and the size the diff
    // has to beat.
    PackedFile Updated(const std::string& path, const VersionFile& before, const VersionFile& after) {
        PackedFile whole = Whole(path, 2, after);
        // An empty file on either side is sent whole, without running the diff engine.
        if (!options_.useDiffs || before.size == 0 || after.size == 0) {
            return whole;
        }
        std::string diff = NextWorkFile();
        if (KoPatcher_xdelta::Instance()->MakePatch(before.nativePath, after.nativePath, diff) != 0) {
            error_ = "cannot diff " + after.nativePath;
            return whole;
        }
        std::error_code code;
        // The diff must be strictly smaller: 900 bytes against 900 keeps the whole file, 899 takes
        // the diff. With LZMA packing the comparison is with the packed size, otherwise with the
        // plain file size before deflating.
        if (fs::file_size(diff, code) >= fs::file_size(whole.storedFile, code)) {
            return whole;
        }
        return {path, 2, diff, false, after.md5, before.md5};
    }

    const TreeOptions& options_;
    std::string folder_, work_, error_;
    int counter_ = 0;
};

bool WriteInstallPage(const std::string& root, const std::string& version, const FileMap& files,
                      bool encipher, size_t filesPerPackage, const std::string& work, std::string* error) {
    std::string folder = Join(Join(root, "InstallVersion"), "InstallPage_" + version);
    std::string listFile = Join(work, "install_GameInfo.ini");
    if (!WriteListFile(listFile, FileListText(version, files), encipher, error)) {
        return false;
    }
    // The list is the first entry, so it lands in the first package. Digests stay empty here, as
    // the install description is written without the per-file sections.
    std::vector<PackedFile> entries = {{"GameInfo.ini", 1, listFile, true, "", ""}};
    for (const auto& [path, file] : files) {
        entries.push_back({path, 1, file.nativePath, true, "", ""});
    }
    std::vector<WrittenPackage> packages;
    std::error_code code;
    fs::create_directories(folder, code);
    // The `version` file is written last, so it is not updated to this version when the packages
    // or the description fail.
    return WritePackages(folder, "install_", entries, filesPerPackage, &packages, error) &&
           WriteBytes(Join(folder, "intallinfo_" + version + ".ini"), PackagesIniText(packages, false),
                      error) &&
           WriteBytes(Join(Join(root, "InstallVersion"), "version"), version, error);
}

bool CheckVersion(const std::string& version, std::string* error) {
    // The text becomes part of a single folder or file name, so "1/2" or "1\2" is refused, as is
    // an empty text.
    if (version.empty() || !IsContainedPath(version) || version.find_first_of("\\/") != std::string::npos) {
        *error = "unusable version text: \"" + version + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool BuildUpdateTree(const TreeSpec& spec, TreeResult* result, std::string* error) {
    std::string ignored;
    error = error != nullptr ? error : &ignored;
    TreeResult local;
    result = result != nullptr ? result : &local;
    result->steps.clear();
    const TreeOptions& options = spec.options;
    const std::string& root = spec.outputRoot;
    std::error_code code;
    fs::create_directories(root, code);
    std::string work = Join(root, ".tree-builder-work");
    // Clears what an interrupted earlier build may have left, so its entry files cannot mix with
    // new ones.
    fs::remove_all(work, code);
    fs::create_directories(work, code);

    bool ok = true;
    if (!spec.launcherFolder.empty()) {
        FileMap files;
        ok = CheckVersion(spec.launcherVersion, error) &&
             ListVersionFiles(spec.launcherFolder, &files, error) &&
             WriteVersionFolder(root, "LauncherVersion", "Launcher_", spec.launcherVersion, files,
                                options.encipherFileLists, error) &&
             WriteBytes(Join(Join(root, "LauncherVersion"), "version"), spec.launcherVersion, error);
    }
    std::vector<FileMap> versions;
    for (size_t i = 0; ok && i < spec.gameVersions.size(); ++i) {
        const VersionFolder& input = spec.gameVersions[i];
        // Adds the map before filling it, so versions[i] belongs to gameVersions[i]. After a
        // failure the vector may be shorter, which is why later uses depend on `ok`.
        versions.emplace_back();
        ok = CheckVersion(input.version, error) && ListVersionFiles(input.folder, &versions.back(), error) &&
             WriteVersionFolder(root, "GameVersion", "Game_", input.version, versions.back(),
                                options.encipherFileLists, error);
    }
    if (ok && !spec.gameVersions.empty()) {
        const std::string& newest = spec.gameVersions.back().version;
        // Three game versions give PatchNum=2 with sections Patch_0 and Patch_1. The loop index
        // starts at 1 because each step looks back at its predecessor, hence the i - 1 in the
        // section name.
        std::string history = "[PatchHistory]\r\nPatchNum=" + std::to_string(spec.gameVersions.size() - 1) +
                              "\r\nVersionNow=" + newest + "\r\n";
        for (size_t i = 1; ok && i < spec.gameVersions.size(); ++i) {
            const std::string& from = spec.gameVersions[i - 1].version;
            const std::string& to = spec.gameVersions[i].version;
            history += "[Patch_" + std::to_string(i - 1) + "]\r\nVersionFrom=" + from +
                       "\r\nVersionTo=" + to + "\r\n";
            std::string stepFolder = Join(Join(root, "AutoPatch"), "AutoPatch_" + from + "_" + to);
            std::string stepWork = Join(work, "step" + std::to_string(i));
            fs::create_directories(stepFolder, code);
            fs::create_directories(stepWork, code);
            std::string listText = FileListText(to, versions[i]);
            std::string listBytes =
                options.encipherFileLists ? velmora::test::MakeCryptContainer(listText) : listText;
            StepSummary summary;
            ok = ok && StepWriter(options, stepFolder, stepWork)
                           .Write(from, to, versions[i - 1], versions[i], listBytes, &summary, error);
            // The summary is added even when its step failed, so after a false result the last one
            // can be incomplete.
            result->steps.push_back(std::move(summary));
        }
        ok = ok && WriteBytes(Join(Join(root, "AutoPatch"), "AutoPatch.ini"), history, error) &&
             WriteBytes(Join(Join(root, "GameVersion"), "version"), newest, error);
        std::string installVersion = spec.installVersion.empty() ? newest : spec.installVersion;
        // The size of the list stands for "not found". If a version text occurs twice, the later
        // one is used.
        size_t index = spec.gameVersions.size();
        for (size_t i = 0; i < spec.gameVersions.size(); ++i) {
            if (spec.gameVersions[i].version == installVersion) {
                index = i;
            }
        }
        if (ok && index == spec.gameVersions.size()) {
            *error = "the install version is not one of the game versions: " + installVersion;
            ok = false;
        }
        // versions[index] is evaluated only while `ok` holds, which keeps the not-found index from
        // reaching the vector.
        ok = ok && WriteInstallPage(root, installVersion, versions[index], options.encipherFileLists,
                                    options.filesPerPackage, work, error);
    }
    fs::remove_all(work, code);
    return ok;
}

}  // namespace velmora::tools
