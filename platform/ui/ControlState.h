#pragma once
// Internal to platform/ui: per-window state of a standard control, kept apart from the window's
// user data (which belongs to whoever made the control). Each control's procedure erases its
// state on WM_NCDESTROY.
#include <map>
#include <mutex>

#include "platform/ui/Window.h"

namespace plat {

template <typename State>
class ControlStates {
public:
    // A copy of the state (the default for a window not seen yet).
    State Get(HWND hwnd) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = states_.find(hwnd);
        return it == states_.end() ? State{} : it->second;
    }
    template <typename Change>
    State Update(HWND hwnd, Change change) {
        std::lock_guard<std::mutex> guard(mutex_);
        State& state = states_[hwnd];
        change(state);
        return state;
    }
    void Erase(HWND hwnd) {
        std::lock_guard<std::mutex> guard(mutex_);
        states_.erase(hwnd);
    }

private:
    std::mutex mutex_;
    std::map<HWND, State> states_;
};

}  // namespace plat
