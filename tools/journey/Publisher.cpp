/*
 * Builds the server's content from scratch in two stages. First the version folders of the game
 * and the launcher are generated below the work folder; then the site folder is emptied, filled
 * with the static pages and given two update trees built from those version folders. The
 * folder-name functions are used by both stages, so writer and tree builder agree on the paths.
 * The first failure ends the run and leaves what was written so far.
 */
#include "tools/journey/Publisher.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "tools/sample-game/GameRecord.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace fs = std::filesystem;

namespace velmora::tools {

namespace {

// Bytes that neither compress away nor repeat between seeds.
std::string Noise(size_t size, unsigned seed) {
    // The C++ standard fixes the output of mt19937, so a seed gives the same bytes on each run and
    // the versions differ just where the code below makes them differ.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

bool WriteFile(const fs::path& path, const std::string& content, std::string* error) {
    std::error_code code;
    // An error here is not looked at: without the folder the open fails, and the flush below
    // reports it.
    fs::create_directories(path.parent_path(), code);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Version 1.0.1 brings the program, a large data file, settings and an intro movie; 1.0.2 changes
// the data file in place, rewrites the settings and swaps the movie; 1.0.3 grows the data file.
// Every version's Velmora.exe is stamped with its own version.
bool WriteGameVersion(const PublishSpec& spec, size_t index, std::string* error) {
    const std::string version = kGameVersions[index];
    const fs::path client = fs::path(GameVersionFolder(spec, version)) / "client";
    std::error_code code;
    // Removes the whole version folder, not just client, so files of an earlier run cannot slip
    // into the tree.
    fs::remove_all(client.parent_path(), code);
    std::string world = Noise(1500000, 7);
    if (index >= 1) {
        // Replacement and gap are both 4096 bytes, so world.pak stays at 1500000 bytes and only
        // bytes 400000 to 404095 change. Version 1.0.3 keeps this change and appends, reaching
        // 1700000 bytes.
        world.replace(400000, 4096, Noise(4096, 8));
    }
    if (index >= 2) {
        world += Noise(200000, 9);
    }
    const std::string movie = index == 0 ? "intro_1.bik" : "intro_2.bik";
    // The seed of the movie is 10 plus the index, so intro_2.bik has the same size in 1.0.2 and
    // 1.0.3 but different bytes. The chain stops at the first step that fails.
    return CopyWithVersionStamp(spec.gameProgram, (client / "Velmora.exe").string(), version) &&
           WriteFile(client / "Data" / "world.pak", world, error) &&
           WriteFile(client / "Data" / "settings.cfg", "version=" + version + "\nwindowed=1\n", error) &&
           WriteFile(client / "Movies" / movie,
                     Noise(index == 0 ? 300000 : 250000, 10 + static_cast<unsigned>(index)), error);
}

bool WriteLauncherFolder(const PublishSpec& spec, std::string* error) {
    const fs::path folder = PublishedLauncherFolder(spec);
    std::error_code code;
    fs::remove_all(folder, code);
    for (const auto& [relative, source] : spec.launcherFiles) {
        const fs::path target = folder / relative;
        fs::create_directories(target.parent_path(), code);
        // The launcher program alone gets the new version stamp; the other files are copied byte
        // for byte.
        const bool copied = relative == "Launcher.exe"
                                ? CopyWithVersionStamp(source, target.string(), kPublishedLauncherVersion)
                                : fs::copy_file(source, target, fs::copy_options::overwrite_existing, code);
        if (!copied) {
            *error = "cannot copy " + source + " into the published launcher folder";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string GameVersionFolder(const PublishSpec& spec, const std::string& version) {
    return (fs::path(spec.workFolder) / "versions" / version).string();
}

std::string PublishedLauncherFolder(const PublishSpec& spec) {
    return (fs::path(spec.workFolder) / "versions" / ("launcher-" + std::string(kPublishedLauncherVersion)))
        .string();
}

bool PublishSite(const PublishSpec& spec, std::string* error) {
    for (size_t i = 0; i < std::size(kGameVersions); ++i) {
        if (!WriteGameVersion(spec, i, error)) {
            // The stamping step is not given `error`, so an empty text here means that it was the
            // one that failed. This works only if the caller passes in an empty string.
            if (error->empty()) {
                *error = "cannot stamp " + spec.gameProgram;
            }
            return false;
        }
    }
    if (!WriteLauncherFolder(spec, error)) {
        return false;
    }
    const fs::path site = spec.siteFolder;
    std::error_code code;
    // Emptying the site must come before the pages and trees are written, since both go into it.
    fs::remove_all(site, code);
    fs::create_directories(site, code);
    fs::copy(spec.pagesFolder, site, fs::copy_options::recursive, code);
    if (code) {
        *error = "cannot copy the pages from " + spec.pagesFolder + ": " + code.message();
        return false;
    }

    // Two separate specs, one with game versions and one with a launcher. The launcher's root,
    // PC/EN, lies inside the game's root, PC, and is built second, after the game tree has
    // succeeded.
    TreeSpec game;
    game.outputRoot = (site / "TIDEWATCH" / "PC").string();
    for (const char* version : kGameVersions) {
        game.gameVersions.push_back({version, GameVersionFolder(spec, version)});
    }
    game.installVersion = kInstallVersion;
    TreeSpec launcher;
    launcher.outputRoot = (site / "TIDEWATCH" / "PC" / "EN").string();
    launcher.launcherVersion = kPublishedLauncherVersion;
    launcher.launcherFolder = PublishedLauncherFolder(spec);
    return BuildUpdateTree(game, nullptr, error) && BuildUpdateTree(launcher, nullptr, error);
}

}  // namespace velmora::tools
