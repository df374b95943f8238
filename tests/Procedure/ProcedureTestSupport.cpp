/*
 * Lets a test run a procedure unattended and see what it sent. Messages from 0x4500 up are
 * recorded in arrival order and then handed to the test's callback, while a separate thread
 * presses a button on message boxes as they appear. The window and the box thread share no state;
 * both end their work in their destructors, so a test scopes them around the run it observes. The
 * file helpers work in binary mode, so contents compare byte for byte.
 */
#include "tests/Procedure/ProcedureTestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Procedure/ProcedureMessages.h"

namespace velmora::test {

RecordingWindow::RecordingWindow(std::function<void(const ReceivedMessage&)> onMessage)
    : onMessage_(std::move(onMessage)) {
    plat::WindowSpec spec;
    spec.className = "RecordingWindow";
    spec.messageOnly = true;
    hwnd_ = plat::CreateWindow(spec,
                               [this](plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                      plat::LPARAM lParam) -> plat::LRESULT {
                                   if (message < 0x4500) {
                                       return plat::DefWindowProc(hwnd, message, wParam, lParam);
                                   }
                                   ReceivedMessage received{message, wParam, lParam, {}};
                                   if ((message == WM_PROC_NEW_VERSION || message == WM_PROC_CUR_VERSION ||
                                        message == WM_PROC_REPAIR_FILE_NAME) &&
                                       wParam != 0) {
                                       // wParam is only a pointer here. Copying the text at once
                                       // lets the record outlive the sender's buffer.
                                       received.text = reinterpret_cast<const char*>(wParam);
                                   }
                                   // Recorded before the callback runs, so a callback that calls
                                   // Messages or Ids finds this message included.
                                   messages_.push_back(received);
                                   if (onMessage_) {
                                       onMessage_(received);
                                   }
                                   return 0;
                               });
}

RecordingWindow::~RecordingWindow() {
    plat::DestroyWindow(hwnd_);
}

std::vector<plat::UINT> RecordingWindow::Ids() const {
    std::vector<plat::UINT> ids;
    for (const ReceivedMessage& message : messages_) {
        if (message.id != WM_PROC_FILE_BYTES && message.id != WM_PROC_SPEED) {
            ids.push_back(message.id);
        }
    }
    return ids;
}

BoxWatcher::BoxWatcher(int answer) : answer_(answer) {
    thread_ = std::thread([this]() {
        const uint32_t button = answer_ == 1 ? 1005 : 1006;
        while (!stop_) {
            plat::HWND box = plat::FindWindow("WQMsgBox", L"");
            if (box == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            ++count_;
            plat::SendMessage(box, plat::WM_COMMAND, button, 0);
            // Waiting for the box to go keeps one box from being counted and answered twice. The
            // stop_ check ends this wait as well, so the join in the destructor can return.
            while (!stop_ && plat::IsWindow(box)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    });
}

BoxWatcher::~BoxWatcher() {
    stop_ = true;
    thread_.join();
}

std::string ReadWorkFile(const std::string& relativePath) {
    std::ifstream in(relativePath, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteWorkFile(const std::string& relativePath, const std::string& content) {
    const std::filesystem::path path(relativePath);
    // A bare name such as "a.txt" has an empty parent path, which is no folder to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace velmora::test
