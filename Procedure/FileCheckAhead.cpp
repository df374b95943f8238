/*
 * Helper threads claim record indexes from one shared counter, check the files and store each
 * answer under the mutex, while IsCorrect blocks its caller until the record asked for has one.
 * The records and the root path are read without a lock, so they must not change while helpers
 * run. Records the helpers skip are checked on the caller's thread.
 */
#include "Procedure/FileCheckAhead.h"

#include <algorithm>
#include <set>
#include <thread>

#include "engine/core/FileHelpers.h"
#include "engine/core/KoChecksum_CRC.h"

namespace {

// Enough to keep a disk busy and digest on several cores; the loop thread itself mostly waits.
constexpr unsigned kMaxHelpers = 4;
// hardware_concurrency may return 0 when the count is unknown; the clamp then still gives two
// helpers.
constexpr unsigned kMinHelpers = 2;

}  // namespace

bool LocalFileMatches(const std::string& localFile, const RepairFileRecord& record) {
    const int64_t size = GetFileLength(localFile);
    if (size != static_cast<int64_t>(record.size)) {
        return false;
    }
    if (size == 0) {
        return true;
    }
    std::string crc;
    if (!KoChecksum_CRC::GetInstance()->MakeFileHex(localFile, &crc)) {
        return false;
    }
    return crc == record.crc;
}

FileCheckAhead::FileCheckAhead(const std::vector<RepairFileRecord>& records, const std::string& root)
    : records_(records), root_(root), answers_(records.size(), kPending) {
    // The first record of a path stays pending for the helpers; a later one depends on what the
    // loop did to the same file, so an early answer could be stale.
    std::set<std::string> seen;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!seen.insert(records[i].path).second) {
            answers_[i] = kCheckInLoop;
        }
    }
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), kMinHelpers, kMaxHelpers);
    for (unsigned i = 0; i < helpers && i < records.size(); ++i) {
        std::shared_ptr<plat::Thread> helper = plat::Thread::Start([this]() { return Help(); });
        if (helper != nullptr) {
            helpers_.push_back(std::move(helper));
        }
    }
}

// A helper sees the flag before it takes its next record, so this waits at most for the checks
// already under way.
FileCheckAhead::~FileCheckAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    for (const std::shared_ptr<plat::Thread>& helper : helpers_) {
        helper->Wait();
    }
}

uint32_t FileCheckAhead::Help() {
    for (;;) {
        size_t index = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (next_ < answers_.size() && answers_[next_] == kCheckInLoop) {
                ++next_;
            }
            if (stop_ || next_ >= answers_.size()) {
                return 0;
            }
            index = next_++;
        }
        // Digesting runs outside the lock, so the other helpers and the waiting loop are not held
        // up by it.
        const bool correct = LocalFileMatches(root_ + records_[index].path, records_[index]);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_[index] = correct ? kCorrect : kWrong;
        }
        answered_.notify_all();
    }
}

bool FileCheckAhead::IsCorrect(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With no helper started nobody would ever answer, and the wait below would not end.
    if (answers_[index] == kCheckInLoop || helpers_.empty()) {
        lock.unlock();
        return LocalFileMatches(root_ + records_[index].path, records_[index]);
    }
    answered_.wait(lock, [&] { return answers_[index] != kPending; });
    return answers_[index] == kCorrect;
}
