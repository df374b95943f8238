#pragma once
// Every test runs in a fresh folder of its own. HOME, the XDG folders, TMPDIR and the platform
// layer's machine-state variable point into it, and it is the current folder while the test runs,
// so no test can touch the real home, desktop or registry. The folder is removed after a test
// that passed and kept (its path printed) after one that failed. The folders lie in one root per
// test program, made in $VELMORA_TEST_TMP, else in $TMPDIR, else in the system's temporary folder.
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
// Called by the test main after the last test: ends the processes the tests left running, then
// removes again what they wrote into the folders of passed tests, and the root when it is empty.
void EndSandboxes();

}  // namespace velmora::test
