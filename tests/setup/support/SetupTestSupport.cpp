/*
 * Gives the installer tests an in-memory payload, a recording window, a driven worker run and a
 * local telemetry server. A payload's finder packs its file list into table bytes and answers
 * lookups by id and type, which is how a job under test can read its files. The worker runs on its
 * own thread while the caller pumps messages, so progress reaches the recording window on the
 * caller's thread. Telemetry posts go to a loopback server, and the events are cut out of the
 * recorded bodies. The remaining helpers poll for results that another process or thread produces.
 */
#include "tests/setup/support/SetupTestSupport.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/Registry.h"
#include "platform/base/Sync.h"
#include "platform/base/Text.h"
#include "setup/core/UninstallEntry.h"
#include "telemetry/BiEvent.h"
#include "telemetry/BiPost.h"
#include "telemetry/BuildSettings.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {

// The id goes into the first four bytes, lowest byte first, so 189 becomes BD 00 00 00; the path
// follows from byte 4.
std::string PackRecord(uint32_t id, const std::string& path) {
    std::string record(kInstallRecordSize, '\0');
    for (int i = 0; i < 4; ++i) {
        record[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    }
    // A shorter path stays padded with the zeros the record was filled with. A longer one is cut
    // at kInstallPathBytes, with no terminator added.
    std::memcpy(record.data() + 4, path.data(), std::min(path.size(), kInstallPathBytes));
    return record;
}

// The id comes from the current count, which AddRecordOnly also advances: the first file gets 189
// and the third 191, with or without bytes.
void TestPayload::Add(const std::string& relativePath, std::string bytes) {
    files_.push_back(File{static_cast<uint32_t>(189 + files_.size()), relativePath, std::move(bytes), true});
}

void TestPayload::AddRecordOnly(const std::string& relativePath) {
    files_.push_back(File{static_cast<uint32_t>(189 + files_.size()), relativePath, "", false});
}

void TestPayload::SetTableBytes(std::string table) {
    tableOverride_ = std::move(table);
    overridden_ = true;
}

std::string TestPayload::TableBytes() const {
    if (overridden_) {
        return tableOverride_;
    }
    std::string table;
    for (const File& file : files_) {
        table += PackRecord(file.id, file.path);
    }
    return table;
}

ResourceFinder TestPayload::Finder() const {
    // The finder keeps a pointer to this payload, so the payload must outlive it and stay where it
    // is.
    return [this](uint32_t id, const std::string& type) -> const plat::Resource* {
        const std::string* bytes = nullptr;
        if (id == kInstallTableId && type == kInstallTableType) {
            if (!hasTable_) {
                return nullptr;
            }
            // The bytes are kept in a member because the Resource only points at them. Another
            // table lookup builds them anew.
            tableBytes_ = TableBytes();
            bytes = &tableBytes_;
        } else {
            for (const File& file : files_) {
                if (file.present && file.id == id && file.path == type) {
                    bytes = &file.bytes;
                }
            }
        }
        if (bytes == nullptr) {
            return nullptr;
        }
        auto& slot = handed_[{id, type}];
        // Keyed by id and type, so other lookups leave this pointer alone, while a repeat of the
        // same lookup replaces the Resource behind it.
        slot = std::make_unique<plat::Resource>(plat::Resource{bytes->data(), bytes->size()});
        return slot.get();
    };
}

ProgressWindow::ProgressWindow() {
    plat::WindowSpec spec;
    spec.className = "InstallProgressRecorder";
    spec.rect = plat::Rect{0, 0, 10, 10};
    hwnd = plat::CreateWindow(spec, [this](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
        if (m == WM_INSTALL_PROGRESS) {
            percentages.push_back(static_cast<int>(w));
            if (onProgress) {
                onProgress(static_cast<int>(w));
            }
            return plat::LRESULT{0};
        }
        if (m == plat::WM_COMMAND) {
            commands.push_back(plat::LOWORD(w));
            return plat::LRESULT{0};
        }
        if (m == WM_INSTALL_FAILED) {
            ++failures;
            return plat::LRESULT{0};
        }
        return plat::DefWindowProc(h, m, w, l);
    });
}

ProgressWindow::~ProgressWindow() {
    // A test may have destroyed the window itself, so the handle is checked first.
    if (plat::IsWindow(hwnd)) {
        plat::DestroyWindow(hwnd);
    }
}

uint32_t RunInstallWorker(InstallJob& job) {
    // The job is captured by reference, which holds because this function does not return before
    // the worker has ended.
    std::shared_ptr<plat::Thread> worker = plat::Thread::Start([&job] { return InstallThreadProc(job); });
    plat::Waitable* waitables[] = {worker.get()};
    // Messages must be served during the wait: a worker that waits for the window's answer to its
    // progress would otherwise never finish.
    plat::WaitPumping(waitables, 1, plat::kInfinite);
    plat::RunUntilIdle();  // the end request the worker posted
    return worker->ExitCode();
}

TelemetryService::TelemetryService() : server_(SandboxDir() / "telemetry-www") {
    // Settings and the abort flag are process-wide, so what an earlier test left is cleared before
    // the base URL is pointed at the started server.
    ResetBuildSettings();
    SetBiPostsAborted(false);
    server_.Start();
    SetBuildSetting(BuildSetting::BiBaseUrl, server_.BaseUrl());
    FaultRule accept;
    accept.status = 200;
    accept.body = "0";
    server_.SetRule(kBiServicePath, accept);
}

TelemetryService::~TelemetryService() {
    // Events still being posted get their chance to arrive before the server stops and the URL is
    // reset.
    WaitForBiEvents(20000);
    server_.Stop();
    ResetBuildSettings();
}

std::vector<std::pair<std::wstring, std::wstring>> TelemetryService::TakeEvents() {
    WaitForBiEvents(20000);
    std::vector<std::pair<std::wstring, std::wstring>> events;
    for (const RecordedRequest& request : server_.Requests()) {
        if (request.path != kBiServicePath) {
            continue;
        }
        const std::string& body = request.body;
        // The event and its parameter are the last two fields: "x\x01E\x01P" has separators at 3
        // and 1, giving "E" and "P". A body with fewer than two separators is skipped.
        const size_t last = body.rfind('\x01');
        const size_t before = last == std::string::npos ? std::string::npos : body.rfind('\x01', last - 1);
        if (before == std::string::npos) {
            continue;
        }
        events.emplace_back(plat::Utf8ToWide(body.substr(before + 1, last - before - 1)),
                            plat::Utf8ToWide(body.substr(last + 1)));
    }
    server_.ClearRequests();
    return events;
}

std::string FakeLauncherBytes() {
    std::ifstream in(SETUP_FAKE_LAUNCHER, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The condition is tested before the clock, so it runs at least once even with a limit of zero,
// and once more after the last sleep.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string WaitForLauncherRecord(const std::filesystem::path& launcherFolder) {
    const std::filesystem::path record = launcherFolder / kFakeLauncherRecord;
    // The launcher renames its finished record into place, so once the name exists the content is
    // complete.
    if (!WaitFor([&] { return std::filesystem::exists(record); }, std::chrono::seconds(10))) {
        return std::string();
    }
    return ReadWholeFile(record);
}

bool HasUninstallEntry() {
    plat::RegKeyPtr key;
    return plat::RegOpenKey(plat::Hive::LocalMachine, UninstallEntryKeyPath(), plat::kKeyWow64_32Key, key) ==
           0;
}

std::map<std::string, std::string> TreeOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    // With the error code a missing folder yields an empty map instead of an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = std::filesystem::relative(it->path(), folder).generic_string();
        // Links are tested first because is_directory follows them and would report a link to a
        // folder as "<dir>".
        if (it->is_symlink()) {
            tree[relative] = "<link>";
        } else if (it->is_directory()) {
            tree[relative] = "<dir>";
        } else {
            tree[relative] = ReadWholeFile(it->path());
        }
    }
    return tree;
}

}  // namespace velmora::test
