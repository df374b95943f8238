#pragma once
// Every test runs in a fresh folder of its own. HOME, the XDG folders, TMPDIR and the platform
// layer's machine-state variable point into it, and it is the current folder while the test runs,
// so no test can touch the real home, desktop or registry. The folder is removed after a test
// that passed and kept (its path printed) after one that failed.
#include <filesystem>
#include <string>

namespace velmora::test {

// The variable the platform layer reads for machine-wide state (the machine registry hive).
inline constexpr const char* kMachineStateVariable = "VELMORA_MACHINE_DIR";

// The folder of the running test; the current folder at its start.
const std::filesystem::path& SandboxDir();

// Writes `content` to `relativePath` below the sandbox, creating folders; returns the full path.
std::filesystem::path WriteSandboxFile(const std::string& relativePath, const std::string& content);

// The whole content of a file, or an empty string when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Called by the test main around each test.
void EnterSandbox(const std::string& testName);
void LeaveSandbox(bool keep);

}  // namespace velmora::test
