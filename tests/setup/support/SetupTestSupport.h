#pragma once
// Helpers for the installer's tests: a payload held in memory (table and files), a window that
// records what the install worker sends it, a run of the worker on its own thread, and the
// telemetry service on 127.0.0.1 that records the events.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Window.h"
#include "setup/core/InstallWorker.h"
#include "tests/fixtures/server/LoopbackServer.h"

namespace velmora::test {

// Files by table path, given ids from 189 on in the order they are added.
class TestPayload {
public:
    // Adds a record and its file resource.
    void Add(const std::string& relativePath, std::string bytes);
    // Adds a record only (its resource is missing).
    void AddRecordOnly(const std::string& relativePath);
    // Replaces the table's bytes with `table` (hostile tables); nullopt-like removal with Drop.
    void SetTableBytes(std::string table);
    void DropTable() { hasTable_ = false; }
    std::string TableBytes() const;
    ResourceFinder Finder() const;

private:
    struct File {
        uint32_t id;
        std::string path;
        std::string bytes;
        bool present;
    };
    std::vector<File> files_;
    std::string tableOverride_;
    bool overridden_ = false;
    bool hasTable_ = true;
    // Resources handed out; they live as long as the payload.
    mutable std::map<std::pair<uint32_t, std::string>, std::unique_ptr<plat::Resource>> handed_;
    mutable std::string tableBytes_;
};

// One packed 264-byte record.
std::string PackRecord(uint32_t id, const std::string& path);

// A hidden top-level window that records WM_INSTALL_PROGRESS values and WM_COMMAND ids.
class ProgressWindow {
public:
    ProgressWindow();
    ~ProgressWindow();
    plat::HWND hwnd = nullptr;
    std::vector<int> percentages;
    std::vector<uint16_t> commands;
    int failures = 0;  // WM_INSTALL_FAILED received
    // Called with each percentage, on the window's thread, before the worker goes on.
    std::function<void(int)> onProgress;
};

// Runs InstallThreadProc on a thread of its own while this thread serves the window; its result.
uint32_t RunInstallWorker(InstallJob& job);

// The telemetry service: sets BiBaseUrl to a loopback server that accepts every post.
class TelemetryService {
public:
    TelemetryService();
    ~TelemetryService();
    // Waits for every event thread, then the (event, parameter) pairs received since the last
    // call, in arrival order.
    std::vector<std::pair<std::wstring, std::wstring>> TakeEvents();
    // The service's base URL (for a child process: SaveBuildSettingOverride).
    std::string BaseUrl() const { return server_.BaseUrl(); }

private:
    LoopbackServer server_;
};

// The stand-in launcher (tests/setup/support/FakeLauncher.cpp): its bytes, and the record it
// writes into its folder when started ("<command line>\n<current folder>\n").
std::string FakeLauncherBytes();
inline constexpr const char* kFakeLauncherRecord = "launch-seen.txt";
// Polls `done` until it holds or `limit` has passed; its last answer.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Whether the uninstall entry is in the machine hive.
bool HasUninstallEntry();

// Waits up to ten seconds for the record in `launcherFolder`; its content, or empty.
std::string WaitForLauncherRecord(const std::filesystem::path& launcherFolder);

// The whole tree below `folder`: relative path → content ("<link>" for a link, "<dir>" for a folder).
std::map<std::string, std::string> TreeOf(const std::filesystem::path& folder);

}  // namespace velmora::test
