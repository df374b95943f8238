#pragma once
// The update-server tree builder: turns folders of game versions and a launcher folder into a
// complete update-server tree, laid out exactly as the launcher's procedures read it below one
// base URL. Used by the procedure tests, the loopback test server and the demo; not part of the
// four programs. Single-threaded; one build at a time per process (it runs the patch engine's
// diff program and shares its temporary file name with the list readers).
//
// Tree written below `outputRoot` (every version text V, F, T as given):
//   LauncherVersion/version                      the launcher version, plain text
//   LauncherVersion/Launcher_V/GameInfo.ini      file list of the launcher folder (enciphered)
//   LauncherVersion/Launcher_V/<file>            every file of the launcher folder
//   GameVersion/version                          the newest game version
//   GameVersion/Game_V/GameInfo.ini              file list of version V (enciphered), every V
//   GameVersion/Game_V/<file>                    every file of version V
//   InstallVersion/version                       the install version (the newest by default)
//   InstallVersion/InstallPage_V/intallinfo_V.ini   install description (plain INI)
//   InstallVersion/InstallPage_V/install_<n>.zip    plain zips of the final files plus GameInfo.ini,
//                                                   unpacked as they stand into the game root
//   AutoPatch/AutoPatch.ini                      patch history: one step per consecutive pair
//                                                (one game version alone gives PatchNum=0, which
//                                                the game patch run rejects as unusable)
//   AutoPatch/AutoPatch_F_T/patchinfo_F_T.ini    patch description (enciphered)
//   AutoPatch/AutoPatch_F_T/patch_<n>.zip        packages: new files and whole updates as LZMA block
//                                                containers, changed files as tagged VCDIFF diffs
//                                                when smaller, deletions as file lines only
// Each step also updates GameInfo.ini in the game root to the list of version T.
// A file list never names GameInfo.ini itself; a GameInfo.ini inside an input folder is ignored.
// Input folders are native paths; files in them are named with '/' and listed with '\'.
//
// Command line (tree-builder):
//   tree-builder --out DIR [--launcher VERSION=FOLDER] --game VERSION=FOLDER [--game ...]
//                [--install VERSION] [--plain-lists] [--plain-patchinfo] [--no-lzma] [--no-diffs]
//                [--block-size BYTES] [--lzma-level 0-9] [--lzma-end-mark] [--files-per-package N]
//   --game is given once per version, oldest first; the last is the newest. Exit code 0 on
//   success, 1 with a message on standard error otherwise.
#include <cstddef>
#include <string>
#include <vector>

namespace velmora::tools {

struct VersionFolder {
    std::string version;  // the version text (used in folder and file names as it stands)
    std::string folder;   // native path of the complete file tree of that version
};

struct TreeOptions {
    bool encipherFileLists = true;  // GameInfo.ini lists as CryptFile containers
    bool encipherPatchInfo = true;  // patch descriptions as CryptFile containers
    bool lzmaPack = true;           // new and whole-file entries in the LZMA block container
    bool useDiffs = true;           // changed files as diffs when the diff is smaller
    size_t lzmaBlockSize = 1u << 20;
    int lzmaLevel = 1;
    bool lzmaEndMark = false;    // each block's stream ends with the end marker (as xz writes it)
    size_t filesPerPackage = 0;  // entries per patch or install package; 0 puts all in one
};

struct TreeSpec {
    std::string outputRoot;  // native path of the base URL's folder; created when missing
    std::string launcherVersion;
    std::string launcherFolder;               // empty: no LauncherVersion folder is written
    std::vector<VersionFolder> gameVersions;  // oldest first; empty: no game folders are written
    std::string installVersion;               // empty: the newest game version
    TreeOptions options;
};

// What one patch step brought, for callers that check the result file by file.
struct StepSummary {
    std::string from, to;
    std::vector<std::string> added, updatedWhole, updatedByDiff, deleted;  // paths with '\'
};

struct TreeResult {
    std::vector<StepSummary> steps;
};

// Writes the whole tree. False with a reason in `error` when an input folder is missing, a
// version text is empty or would leave its folder, or any file cannot be read or written.
bool BuildUpdateTree(const TreeSpec& spec, TreeResult* result, std::string* error);

// The version list (GameInfo.ini) text of a folder: [Version] Version and [FileList] with one
// "path,MD5,CRC,size,0" line per file (paths with '\', digests upper case), in byte order of path.
bool MakeFileListText(const std::string& folder, const std::string& version, std::string* text,
                      std::string* error);

// Writes `text` to `path`, as a CryptFile container when `encipher`.
bool WriteListFile(const std::string& path, const std::string& text, bool encipher, std::string* error);

}  // namespace velmora::tools
