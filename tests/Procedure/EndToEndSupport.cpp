/*
 * Helpers for tests that run the procedure driver as a separate process and compare folders before
 * and after. A test writes file sets and a launcher.ini, starts the driver, and gets its output
 * back as parsed lines that the DriverRun queries filter by id or prefix. WriteFileSet empties its
 * folder first, so an ini meant for the same folder has to be written after it.
 */
#include "tests/Procedure/EndToEndSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/base/Process.h"

namespace velmora::test {

namespace fs = std::filesystem;

std::string NoiseBytes(size_t size, unsigned seed) {
    // The standard fixes this generator's sequence, so one seed gives the same bytes on every
    // platform and a failure can be repeated.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

void WriteFileSet(const fs::path& folder, const FileSet& files) {
    // Deletes everything already in the folder, so that a later comparison finds no leftovers.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [path, content] : files) {
        const fs::path target = folder / path;
        fs::create_directories(target.parent_path());
        // The temporary stream closes at the end of the statement, so the content is written out
        // before the next file.
        std::ofstream(target, std::ios::binary) << content;
    }
}

FileSet ReadFileSet(const fs::path& folder, const std::vector<std::string>& skipFolders,
                    const std::vector<std::string>& skipNames) {
    FileSet files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        // A symbolic link to a folder is not entered; it goes on as an entry under its own name.
        if (it->is_directory() && !it->is_symlink()) {
            // Compares the whole path relative to `folder`, with "/" between its parts: "temp"
            // skips the top-level folder of that name but not "a/temp".
            if (std::find(skipFolders.begin(), skipFolders.end(), relative) != skipFolders.end()) {
                // Takes effect at the iterator's next increment, so it must be called before the
                // `continue`.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (std::find(skipNames.begin(), skipNames.end(), relative) != skipNames.end()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream content;
        // An empty file inserts nothing and sets the stream's failbit, but str() still gives "",
        // so the file keeps its entry.
        content << in.rdbuf();
        files[relative] = content.str();
    }
    return files;
}

std::vector<plat::UINT> DriverRun::ProcedureIds() const {
    std::vector<plat::UINT> ids;
    for (const DriverLine& line : lines) {
        // Both ends of the range count, and two ids inside it are left out. The ids stay in output
        // order, repeats included.
        if (line.id >= 0x4900 && line.id <= 0x4963 && line.id != 0x4925 && line.id != 0x4926) {
            ids.push_back(line.id);
        }
    }
    return ids;
}

int DriverRun::Count(plat::UINT id) const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [id](const DriverLine& line) { return line.id == id; }));
}

int DriverRun::BoxCount() const {
    // rfind with position 0 can match only at the start, so "box " later in a line does not count.
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [](const DriverLine& line) { return line.raw.rfind("box ", 0) == 0; }));
}

std::vector<std::string> DriverRun::Texts(plat::UINT id) const {
    std::vector<std::string> texts;
    for (const DriverLine& line : lines) {
        if (line.id == id) {
            texts.push_back(line.text);
        }
    }
    return texts;
}

std::vector<std::string> DriverRun::Params(plat::UINT id) const {
    std::vector<std::string> params;
    for (const DriverLine& line : lines) {
        if (line.id == id) {
            params.push_back(line.wParam + " " + line.lParam);
        }
    }
    return params;
}

std::string DriverPath() {
    const char* binary = std::getenv("VELMORA_TEST_BINARY_DIR");
    // Without the variable the driver is looked for below the current folder.
    return std::string(binary != nullptr ? binary : ".") + "/tools/procedure-run/procedure-run";
}

DriverRun ParseDriverOutput(const std::string& output, int exitCode) {
    DriverRun run;
    run.exitCode = exitCode;
    std::stringstream stream(output);
    std::string raw;
    while (std::getline(stream, raw)) {
        DriverLine line;
        line.raw = raw;
        if (raw.rfind("0x", 0) == 0) {
            line.id = static_cast<plat::UINT>(std::strtoul(raw.c_str(), nullptr, 16));
            // "0xID <wParam> <lParam>", a text parameter in quotes (it may hold blanks).
            size_t at = raw.find(' ');
            // For `0x4901 3 "a b"` the first round reads 3 up to the blank, and the second reads a
            // b between the quotes.
            for (std::string* param : {&line.wParam, &line.lParam}) {
                if (at == std::string::npos) {
                    break;
                }
                ++at;
                const bool quoted = at < raw.size() && raw[at] == '"';
                // When no closing quote or blank follows, `end` is npos: substr then takes the
                // rest of the line, and the next round stops.
                const size_t end = quoted ? raw.find('"', at + 1) : raw.find(' ', at);
                *param = quoted ? raw.substr(at + 1, end - at - 1) : raw.substr(at, end - at);
                at = quoted && end != std::string::npos ? end + 1 : end;
            }
        }
        // Done for lines without an id too, so `text` holds the first quoted piece of any line and
        // is left alone when the quote is not closed.
        const size_t open = raw.find('"');
        const size_t close = open == std::string::npos ? open : raw.find('"', open + 1);
        if (close != std::string::npos) {
            line.text = raw.substr(open + 1, close - open - 1);
        }
        run.lines.push_back(line);
    }
    return run;
}

DriverRun RunDriver(const std::string& procedure, const fs::path& launcherFolder,
                    const std::vector<std::string>& extraArguments, bool withProgress) {
    std::vector<std::string> arguments = {DriverPath(), procedure, "--dir",
                                          fs::absolute(launcherFolder).string()};
    if (!withProgress) {
        arguments.push_back("--skip-progress");
    }
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::string output;
    uint32_t exitCode = 0;
    // A run that fails here returns a default DriverRun without lines, so a test should check for
    // expected lines and not only for the absence of bad ones.
    if (!plat::RunHidden(plat::JoinCommandLine(arguments), 240000, output, &exitCode)) {
        return {};
    }
    return ParseDriverOutput(output, static_cast<int>(exitCode));
}

void WriteLauncherIni(const fs::path& launcherFolder, const std::string& primary, const std::string& backup1,
                      const std::string& backup2) {
    fs::create_directories(launcherFolder);
    std::ofstream ini(launcherFolder / "launcher.ini");
    // The section name is also the prefix of its keys: [update] gets updateUrl, updateback1Url and
    // updateback2Url. The four sections share the same three addresses.
    for (const char* section : {"install", "update", "repaire", "launcher"}) {
        ini << "[" << section << "]\n"
            << section << "Url=" << primary << "\n"
            << section << "back1Url=" << backup1 << "\n"
            << section << "back2Url=" << backup2 << "\n";
    }
}

}  // namespace velmora::test
