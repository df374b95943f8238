#pragma once
// What the sample game knows about its own run: the version stamped on its program file, and the
// record of its start that tests and the demo read back. Single-threaded.
#include <string>

namespace velmora::tools {

// The marker that introduces the version stamp at the end of the program file.
inline constexpr const char* kGameVersionMarker = "\nvelmora-sample-game-version=";

// The version text stamped at the end of `programPath` (see CopyWithVersionStamp), or "unstamped".
std::string ReadStampedVersion(const std::string& programPath);

// Copies `programPath` to `targetPath` with `version` stamped at its end. The stamp is trailing
// data that the program loader ignores, so each published version is a different, runnable file.
bool CopyWithVersionStamp(const std::string& programPath, const std::string& targetPath,
                          const std::string& version);

struct GameRecord {
    std::string version;
    std::string workingFolder;
    std::string commandLine;  // the exact text the game was started with
};

// Writes the record as "key=value" lines; complete once the file exists (written beside it, then
// renamed over it).
bool WriteGameRecord(const std::string& path, const GameRecord& record);
// False when the file is missing or lacks a key.
bool ReadGameRecord(const std::string& path, GameRecord* record);

}  // namespace velmora::tools
