#pragma once
// Helpers of the procedure tests: a main window that records what it receives, a box answerer,
// and file helpers for the sandbox's launcher folder (the current folder, "work").
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Window.h"

namespace velmora::test {

struct ReceivedMessage {
    plat::UINT id;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    std::string text;  // the wParam text of the version and file-name messages
};

// A message-only window on the calling thread that keeps every message at or above 0x4500.
// `onMessage` runs inside the handler (the sender still waits).
class RecordingWindow {
public:
    explicit RecordingWindow(std::function<void(const ReceivedMessage&)> onMessage = nullptr);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;
    plat::HWND Handle() const { return hwnd_; }
    std::vector<ReceivedMessage> Messages() const { return messages_; }
    // The ids in arrival order, leaving out the download progress (0x4925, 0x4926).
    std::vector<plat::UINT> Ids() const;

private:
    plat::HWND hwnd_ = nullptr;
    std::vector<ReceivedMessage> messages_;
    std::function<void(const ReceivedMessage&)> onMessage_;
};

// Answers every box of class "WQMsgBox" with `answer` (1 Confirm, else Cancel) until destroyed.
class BoxWatcher {
public:
    explicit BoxWatcher(int answer);
    ~BoxWatcher();
    int Count() const { return count_; }

private:
    int answer_;
    std::atomic<int> count_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The whole content of a file below the current folder, or "" when missing.
std::string ReadWorkFile(const std::string& relativePath);
// Writes a file below the current folder, creating folders.
void WriteWorkFile(const std::string& relativePath, const std::string& content);

}  // namespace velmora::test
