/*
 * A watcher thread polls for a message box, takes the next answer, prints it and sends the
 * matching button command, until the destructor sets the stop flag and joins the thread. Only that
 * thread advances through the answers, so the index needs no lock. The printer runs on it too, so
 * it must cope with other threads printing meanwhile.
 */
#include "tools/procedure-run/BoxAnswerer.h"

#include <chrono>
#include <thread>

#include "platform/base/Text.h"
#include "platform/ui/Window.h"

namespace {

constexpr uint32_t kPollMilliseconds = 10;

uint32_t ButtonOf(int answer) {
    switch (answer) {
        case 1:
            return 1005;
        case 3:
            return 1032;
        case 4:
            return 1033;
        default:
            return 1006;
    }
}

}  // namespace

BoxAnswerer::BoxAnswerer(std::vector<int> answers, Printer print)
    : answers_(std::move(answers)), print_(std::move(print)) {
    // Started last, once the answers and printer that the thread uses are in place.
    thread_ = plat::Thread::Start([this]() { return Watch(); });
}

BoxAnswerer::~BoxAnswerer() {
    stop_ = true;
    if (thread_ != nullptr) {
        thread_->Wait();
    }
}

uint32_t BoxAnswerer::Watch() {
    while (!stop_) {
        plat::HWND box = plat::FindWindow("WQMsgBox", L"");
        if (box == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
            continue;
        }
        const int answer = next_ < answers_.size() ? answers_[next_++] : 2;
        // Printed before the send, so this line precedes whatever the answer sets off.
        print_("box \"" + plat::WideToUtf8(plat::GetWindowText(box)) + "\" -> " + std::to_string(answer));
        plat::SendMessage(box, plat::WM_COMMAND, plat::MAKEWPARAM(static_cast<uint16_t>(ButtonOf(answer)), 0),
                          0);
        // The box is gone once the send returns; a later box is a new one.
        while (!stop_ && plat::IsWindow(box)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
        }
    }
    return 0;
}
