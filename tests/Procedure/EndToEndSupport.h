#pragma once
// The end-to-end setting of the procedure tests: game and launcher versions written as folders,
// an update-server tree built from them and served on 127.0.0.1, an install folder with its
// launcher folder, and runs of the procedure-run driver as a child process.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace velmora::test {

// A version's files: path with '/' -> content.
using FileSet = std::map<std::string, std::string>;

// Deterministic bytes that do not compress away.
std::string NoiseBytes(size_t size, unsigned seed);
// Writes the files below `folder` (made anew).
void WriteFileSet(const std::filesystem::path& folder, const FileSet& files);
// Every file below `folder` with its content, leaving out the sub-folders `skipFolders` and the
// files `skipNames` (paths relative to `folder`).
FileSet ReadFileSet(const std::filesystem::path& folder, const std::vector<std::string>& skipFolders = {},
                    const std::vector<std::string>& skipNames = {});

// One line that procedure-run printed.
struct DriverLine {
    std::string raw;
    plat::UINT id = 0;  // 0 for a "box" or other line
    std::string text;   // the first quoted text of the line
    // wParam and lParam as printed: a number, or a text without its quotes ("null" for none).
    std::string wParam, lParam;
};

struct DriverRun {
    int exitCode = -1;
    std::vector<DriverLine> lines;
    // The ids of the procedure messages (0x4900 to 0x4963, download progress left out), in order.
    std::vector<plat::UINT> ProcedureIds() const;
    int Count(plat::UINT id) const;
    int BoxCount() const;
    // The quoted texts of every line with this id, in order.
    std::vector<std::string> Texts(plat::UINT id) const;
    // "wParam lParam" of every line with this id, in order.
    std::vector<std::string> Params(plat::UINT id) const;
};

// The driver program next to the tests.
std::string DriverPath();
// Runs procedure-run `procedure` in `launcherFolder` with the extra arguments; waits for its end.
// The download progress messages are left out unless `withProgress`.
DriverRun RunDriver(const std::string& procedure, const std::filesystem::path& launcherFolder,
                    const std::vector<std::string>& extraArguments = {}, bool withProgress = false);
DriverRun ParseDriverOutput(const std::string& output, int exitCode);

// Writes launcher.ini with the same three base URLs in every section.
void WriteLauncherIni(const std::filesystem::path& launcherFolder, const std::string& primary,
                      const std::string& backup1, const std::string& backup2);

}  // namespace velmora::test
