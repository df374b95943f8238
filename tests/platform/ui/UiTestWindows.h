#pragma once
// Small helpers for the window tests: a top-level window whose procedure a test fills in, a
// record of the WM_COMMAND notifications its parent received, and a bounded wait.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace plat::test {

struct Command {
    uint16_t id;
    uint16_t code;
    HWND from;
};

// A shown top-level window at `rect` that records commands and otherwise calls `extra` (when set)
// or DefWindowProc.
class TopWindow {
public:
    explicit TopWindow(const Rect& rect, std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> extra = nullptr) {
        WindowSpec spec;
        spec.className = "TestTop";
        spec.rect = rect;
        spec.visible = true;
        hwnd = CreateWindow(spec, [this, extra](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND) {
                commands.push_back(Command{LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l)});
            }
            if (extra) {
                return extra(h, m, w, l);
            }
            return DefWindowProc(h, m, w, l);
        });
    }
    ~TopWindow() {
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    HWND hwnd = nullptr;
    std::vector<Command> commands;
};

// What an X server and the display host may take on a loaded machine to show a change.
inline constexpr std::chrono::seconds kScreenWait{30};

// Pumps the calling thread's messages until `done` or `limit` has passed (for what another
// thread, such as the display host's, does meanwhile).
template <typename Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        RunUntilIdle();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace plat::test
