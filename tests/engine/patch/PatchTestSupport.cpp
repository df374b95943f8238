/*
 * Builds the inputs the patch tests need and records what the code under test sends back.
 * Repeatable random content and the file helpers feed the writer of a patch step, which zips the
 * packages first and then describes them in an ini file with their real sizes and digests. On the
 * other side, a message-only window collects the patch messages as plain values that can be
 * compared and printed.
 */
#include "tests/engine/patch/PatchTestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/KoChecksum_MD5.h"
#include "engine/patch/PatchMessages.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/packages/ZipWriter.h"

namespace velmora::test {

std::string Md5Hex(const std::string& content) {
    // Empty content gets the MD5 of zero bytes directly, without a call to the checksum class.
    if (content.empty()) {
        return "D41D8CD98F00B204E9800998ECF8427E";
    }
    std::string hex;
    KoChecksum_MD5::GetInstance()->MakeHex(reinterpret_cast<const uint8_t*>(content.data()),
                                           static_cast<uint32_t>(content.size()), &hex);
    return hex;
}

std::string RandomBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The same seed gives the same bytes on each run. Adding 1 makes seed 0 start from 1; from a
    // state of 0 the shifts below would produce nothing but zeros.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t offset = 0; offset < size; offset += sizeof state) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The last copy is cut to what is left: for 10 bytes the first round copies 8 and the
        // second 2.
        std::memcpy(bytes.data() + offset, &state, std::min(sizeof state, size - offset));
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::path native(path);
    // A bare name such as "in.bin" has no parent, and an empty path can't be created as a folder.
    if (native.has_parent_path()) {
        std::filesystem::create_directories(native.parent_path());
    }
    // Replaces an existing file. The temporary stream closes at the end of the statement, so the
    // content is on disk when the function returns.
    std::ofstream(native, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ReadFile(const std::string& path) {
    // Opened at the end so that tellg gives the size. A missing file reads as empty, so a test
    // that must tell the two apart needs Exists.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::string content(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
}

bool Exists(const std::string& path) {
    // Looks at the link itself and not at its target, so a dangling link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Writes one step's zips and its ini into the folder and returns the ini's name without the
// folder: from 1.0 to 1.1 it is patchinfo_1.0_1.1.ini.
std::string WritePatchStep(const std::string& folder, const std::string& from, const std::string& to,
                           const std::vector<PackageSpec>& packages) {
    std::filesystem::create_directories(folder);
    std::ostringstream ini;
    ini << "[PatchVersion]\nVersionOld=" << from << "\nVersionNew=" << to
        << "\n[Packages]\nPackageNum=" << packages.size() << "\n";
    for (size_t k = 0; k < packages.size(); ++k) {
        const PackageSpec& package = packages[k];
        std::string zipPath = folder + "/" + package.name;
        {
            // The inner scope closes the zip before its size and digest are read below.
            fixtures::ZipWriter zip(zipPath);
            for (const EntrySpec& entry : package.entries) {
                zip.Add(entry.name, entry.content);
            }
        }
        // An override puts a digest of the test's choice in the ini while the zip stays as it is.
        std::string md5 = package.md5Override.empty() ? Md5Hex(ReadFile(zipPath)) : package.md5Override;
        ini << "Package" << k << "=" << package.name << "," << package.files.size() << ","
            << ReadFile(zipPath).size() << "," << md5 << "\n";
    }
    // A second loop, because an ini key belongs to the section above it: all Package lines must be
    // out before the first file section starts.
    for (size_t k = 0; k < packages.size(); ++k) {
        ini << "[Package" << k << "]\n";
        for (size_t j = 0; j < packages[k].files.size(); ++j) {
            const FileLine& file = packages[k].files[j];
            ini << "File" << j << "=" << file.path << "," << file.op << "," << j << "," << file.md5New << ","
                << file.md5Old << "\n";
        }
    }
    std::string name = "patchinfo_" + from + "_" + to + ".ini";
    WriteFile(folder + "/" + name, ini.str());
    return name;
}

void WriteGameInfo(const std::string& folder, const std::string& version) {
    WriteFile(folder + "/GameInfo.ini", "[Version]\nVersion=" + version + "\n[FileList]\nFileCount=0\n");
}

// Compares text by content, which works because the recorder copies it out of the message.
bool RecordedMessage::operator==(const RecordedMessage& other) const {
    return message == other.message && wParam == other.wParam && lParam == other.lParam &&
           text == other.text && steps == other.steps;
}

std::string Describe(const RecordedMessage& message) {
    std::ostringstream out;
    // Switches back to decimal after the message number; otherwise the parameters would print in
    // hex too. A message with 2 steps ends in "(0, 0, steps 2)".
    out << std::hex << "0x" << message.message << std::dec << "(" << message.wParam << ", " << message.lParam;
    if (!message.text.empty()) {
        out << ", \"" << message.text << "\"";
    }
    if (message.steps >= 0) {
        out << ", steps " << message.steps;
    }
    out << ")";
    return out.str();
}

MessageRecorder::MessageRecorder() {
    plat::WindowSpec spec;
    spec.className = "PatchTestOwner";
    spec.messageOnly = true;
    // The handler keeps a pointer to this recorder, so the recorder must stay at its address while
    // the window exists.
    window_ = plat::CreateWindow(
        spec,
        [this](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
            // Relies on the patch messages being numbered in one range between these two; others
            // are answered with 0 and not recorded.
            if (message < WM_PATCH_UPDATE_START || message > WM_PATCH_INSTALL_PROGRESS) {
                return 0;
            }
            RecordedMessage recorded{message, wParam, lParam, {}, -1};
            if (message == WM_PATCH_FILE_NAME || message == WM_PATCH_INSTALL_PACKAGE) {
                // Here lParam is a pointer. The text is copied while the message is being handled,
                // and the address is replaced by 0 because it would differ from run to run.
                recorded.text = reinterpret_cast<const char*>(lParam);
                recorded.lParam = 0;
            } else if (message == WM_PATCH_PHASE_TOTALS || message == WM_PATCH_INSTALL_TOTALS) {
                // Only the step count is kept from the structure lParam points to.
                recorded.steps = reinterpret_cast<const PatchPhaseCounts*>(lParam)->steps;
                recorded.lParam = 0;
            }
            messages.push_back(recorded);
            return 0;
        });
}

MessageRecorder::~MessageRecorder() {
    // The window goes before the message list does, so no message can reach a recorder that is
    // gone. The handle is null if the window could not be created.
    if (window_ != nullptr) {
        plat::DestroyWindow(window_);
    }
}

}  // namespace velmora::test
