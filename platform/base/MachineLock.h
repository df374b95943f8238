#pragma once
// A lock of the machine's state, by name: one holder at a time among every process that shares
// the machine hive (Registry.h), whoever runs it. It is an flock on the file of that name in the
// machine hive's folder (the file is made when missing and never deleted; the folder is not made),
// so it goes with nothing a job deletes and never meets the hive's own database locks. Anything
// else in the file's place (a link, a folder) would leave every holder alone with a lock of its
// own: it is removed, a link as a link and a folder with what it holds, and a lock file made. It lasts
// while its MachineLock lives or until the process ends, however it ends. Thread-safe.
#include <memory>
#include <string>

namespace plat {

class MachineLock {
public:
    explicit MachineLock(int handle) : handle_(handle) {}
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

private:
    const int handle_;
};

enum class MachineLockResult {
    kTaken,          // this process holds it now
    kHeldElsewhere,  // another holder has it, in this process or another
    kUnavailable,    // the machine's state cannot hold it here (no folder yet, one closed to this
                     // user, or something in the file's place that cannot be removed); the last
                     // error says why
};

// Takes the lock `name` (a plain file name) without waiting; `*lock` is set when taken and left
// empty otherwise.
[[nodiscard]] MachineLockResult TakeMachineLock(const std::string& name, std::unique_ptr<MachineLock>* lock);

}  // namespace plat
