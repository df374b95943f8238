#pragma once
// A display host for headless tests: it records what the layer tells it and answers the
// questions a real one reads from the display server with values the test sets.
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/DisplayHost.h"

namespace plat::test {

class RecordingHost : public DisplayHost {
public:
    struct State {
        std::vector<std::pair<HWND, observer::Change>> changes;
        std::optional<Rect> workArea;
        std::optional<Point> pointer;
        bool trayShown = true;
        std::vector<Point> menuPoints;  // where menus were asked for
        uint32_t menuChoice = 0;
    };
    // The state lives apart from the host, which the layer owns once installed.
    explicit RecordingHost(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void OnWindowChange(HWND hwnd, observer::Change change) override {
        std::lock_guard<std::mutex> guard(mutex_);
        state_->changes.emplace_back(hwnd, change);
    }
    void OnPainted(HWND, const Image&, const Rect&) override {}
    void BeginDrag(HWND) override {}
    void Shutdown() override {}
    bool Describe(HWND, Presentation&) override { return false; }
    COLORREF ScreenPixel(Point) override { return CLR_INVALID; }
    void ShowTrayIcon(HWND, uint32_t, const Image&, const std::wstring&) override {}
    void RemoveTrayIcon(HWND, uint32_t) override {}
    void ChooseFolder(HWND, std::function<void(bool, const std::string&)> done) override { done(false, ""); }
    void PopupMenu(Point screen, const std::vector<MenuEntry>&, std::function<void(uint32_t)> done) override {
        uint32_t choice = 0;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            state_->menuPoints.push_back(screen);
            choice = state_->menuChoice;
        }
        done(choice);
    }
    bool WorkArea(Rect& area) override {
        if (state_->workArea)
            area = *state_->workArea;
        return state_->workArea.has_value();
    }
    bool PointerPosition(Point& screen) override {
        if (state_->pointer)
            screen = *state_->pointer;
        return state_->pointer.has_value();
    }
    bool TrayIconShown(HWND, uint32_t) override { return state_->trayShown; }

private:
    std::mutex mutex_;
    std::shared_ptr<State> state_;
};

}  // namespace plat::test
