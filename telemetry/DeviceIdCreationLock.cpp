/*
 * Uses the creation of a folder as a lock between processes: the constructor polls until it makes
 * the folder, fails for another reason or reaches the deadline, and the destructor removes what it
 * made.
 */
#include "telemetry/DeviceIdCreationLock.h"

#include <chrono>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(10);
}  // namespace

// Real time, not the layer's clock: a test's manual clock must not hold a telemetry thread here.
DeviceIdCreationLock::DeviceIdCreationLock() {
    std::string folder = plat::GetTempFolder();
    if (folder.empty())
        return;
    path_ = folder + kLockName;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    // Creating the folder both tests and takes the lock, so no second process can slip in between.
    while (!(held_ = plat::CreateDirectory(path_))) {
        uint32_t error = plat::GetLastError();
        if (error != plat::kErrorAlreadyExists && error != plat::kErrorFileExists)
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            plat::RemoveDirectory(path_);
            held_ = plat::CreateDirectory(path_);
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

DeviceIdCreationLock::~DeviceIdCreationLock() {
    // Without this test, an object that never got the lock would release another process's.
    if (held_)
        plat::RemoveDirectory(path_);
}
