#pragma once
// Shared helpers of the patch engine's tests: digests, files in the sandbox, patch steps written
// as plain descriptions and minizip packages, and a window that records the engine's messages.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace velmora::test {

std::string Md5Hex(const std::string& content);
// Deterministic pseudo-random bytes (incompressible) of a given size.
std::string RandomBytes(size_t size, uint32_t seed);
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

struct EntrySpec {
    std::string name;     // entry name in the zip
    std::string content;  // stored bytes
};
struct FileLine {
    std::string path;
    int op;
    std::string md5New;
    std::string md5Old;
};
struct PackageSpec {
    std::string name;
    std::vector<EntrySpec> entries;
    std::vector<FileLine> files;
    std::string md5Override;  // used instead of the computed MD5 when set
};

// Writes "<folder>/patchinfo_<from>_<to>.ini" (plain) and the packages; returns the file name.
std::string WritePatchStep(const std::string& folder, const std::string& from, const std::string& to,
                           const std::vector<PackageSpec>& packages);
// Writes a plain GameInfo.ini of the version (no file lines) into the folder.
void WriteGameInfo(const std::string& folder, const std::string& version);

// One recorded message; texts and counts are copied while the message is handled.
struct RecordedMessage {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    std::string text;  // WM_PATCH_FILE_NAME and WM_PATCH_INSTALL_PACKAGE
    int steps = -1;    // the PatchPhaseCounts steps of the two totals messages
    bool operator==(const RecordedMessage& other) const;
};
std::string Describe(const RecordedMessage& message);

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    plat::HWND Window() const { return window_; }
    std::vector<RecordedMessage> messages;

private:
    plat::HWND window_ = nullptr;
};

}  // namespace velmora::test
