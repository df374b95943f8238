#pragma once
// The repair's file check (listed size, then CRC-32) run ahead of the file loop on a few helper
// threads, so that reading and digesting a client of thousands of files is not bound to one core.
// The loop still takes the records one by one in its own order and sends its messages as before;
// it only waits for a record's answer. A path listed twice is checked by the loop itself, after the
// earlier record's fetch. Owned by the procedure worker; the helpers end when it is destroyed.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/VersionRepairInfo.h"
#include "platform/base/Sync.h"

// True when the file has the record's size and, unless that is 0, its CRC-32 text.
bool LocalFileMatches(const std::string& localFile, const RepairFileRecord& record);

class FileCheckAhead {
public:
    // `records` and `root` must outlive the object.
    FileCheckAhead(const std::vector<RepairFileRecord>& records, const std::string& root);
    ~FileCheckAhead();
    FileCheckAhead(const FileCheckAhead&) = delete;
    FileCheckAhead& operator=(const FileCheckAhead&) = delete;

    // LocalFileMatches for record `index`, waiting for the helpers when they have not reached it.
    bool IsCorrect(size_t index);

private:
    enum Answer : char { kPending, kCorrect, kWrong, kCheckInLoop };
    uint32_t Help();

    const std::vector<RepairFileRecord>& records_;
    const std::string& root_;
    std::vector<Answer> answers_;  // guarded by mutex_
    size_t next_ = 0;              // guarded by mutex_: the next record a helper takes
    bool stop_ = false;            // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable answered_;
    std::vector<std::shared_ptr<plat::Thread>> helpers_;
};
