/*
 * Keeps a version text at the tail of a program file and a small key=value record of one run.
 * Stamping appends the marker and version to a copy, and reading looks for the marker near the end
 * of the file. The record is read back by the same three keys that the writer uses, so both
 * functions must change together.
 */
#include "tools/sample-game/GameRecord.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::tools {

namespace {

// The marker takes 29 bytes and the line end one, so a version of up to 226 bytes is found; with a
// longer one the marker falls outside the searched tail.
constexpr std::streamoff kStampSearchBytes = 256;

}  // namespace

std::string ReadStampedVersion(const std::string& programPath) {
    std::ifstream in(programPath, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    // A file of 1000 bytes is read from offset 744, a file of 200 bytes from its start.
    const std::streamoff start = size > kStampSearchBytes ? size - kStampSearchBytes : 0;
    std::string tail(static_cast<size_t>(size - start), '\0');
    in.seekg(start);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // The last marker wins, so a stamped copy that is stamped again reports the newer version.
    const size_t marker = tail.rfind(kGameVersionMarker);
    if (!in || marker == std::string::npos) {
        return "unstamped";
    }
    std::string version = tail.substr(marker + std::string(kGameVersionMarker).size());
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) {
        version.pop_back();
    }
    return version;
}

bool CopyWithVersionStamp(const std::string& programPath, const std::string& targetPath,
                          const std::string& version) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(targetPath).parent_path(), error);
    if (!std::filesystem::copy_file(programPath, targetPath,
                                    std::filesystem::copy_options::overwrite_existing, error)) {
        return false;
    }
    // Append mode keeps the copied program bytes intact and puts the stamp after them.
    std::ofstream out(targetPath, std::ios::binary | std::ios::app);
    out << kGameVersionMarker << version << "\n";
    return static_cast<bool>(out.flush());
}

bool WriteGameRecord(const std::string& path, const GameRecord& record) {
    const std::string partial = path + ".partial";
    {
        // The inner scope closes the file before the rename gives it its final name.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "version=" << record.version << "\n"
            << "cwd=" << record.workingFolder << "\n"
            << "cmdline=" << record.commandLine << "\n";
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

bool ReadGameRecord(const std::string& path, GameRecord* record) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals == std::string::npos ? 0 : equals);
        // Only the first equals sign splits the line, so a command line containing "--a=b" comes
        // back whole.
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        std::string* target = key == "version"   ? &record->version
                              : key == "cwd"     ? &record->workingFolder
                              : key == "cmdline" ? &record->commandLine
                                                 : nullptr;
        if (target != nullptr) {
            *target = value;
            ++found;
        }
    }
    return found == 3;
}

}  // namespace velmora::tools
