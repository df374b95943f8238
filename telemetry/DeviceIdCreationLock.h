#pragma once
// Serialises the first creation of the device id between the processes of one user (a launcher
// and an installer starting together): a folder made exclusively in the user's private temporary
// folder. The wait is bounded; a lock older than the wait is taken as left behind by a process
// that ended without releasing it, and is taken over. Without the lock the caller goes on
// unserialised, as it would have done anyway. One object per creation, on one thread.
#include <cstdint>
#include <string>

class DeviceIdCreationLock {
public:
    static constexpr uint32_t kWaitMilliseconds = 3000;
    // The lock's folder in plat::GetTempFolder().
    static constexpr const char* kLockName = "velmora-deviceid.lock";

    DeviceIdCreationLock();
    ~DeviceIdCreationLock();
    DeviceIdCreationLock(const DeviceIdCreationLock&) = delete;
    DeviceIdCreationLock& operator=(const DeviceIdCreationLock&) = delete;

    bool Held() const { return held_; }

private:
    std::string path_;
    bool held_ = false;
};
