#pragma once
// Answers the launcher's message boxes as told: a thread watches for a box window (class
// "WQMsgBox"), prints "box <title> -> <answer>" and ends the box by sending it the command of the
// button that gives that answer. Answers are used in order; once they run out every box is
// cancelled (2). Stops when destroyed.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Sync.h"

class BoxAnswerer {
public:
    using Printer = std::function<void(const std::string& line)>;
    BoxAnswerer(std::vector<int> answers, Printer print);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

private:
    uint32_t Watch();

    std::vector<int> answers_;
    size_t next_ = 0;
    Printer print_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<plat::Thread> thread_;
};
