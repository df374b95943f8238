#pragma once
// The launcher's main window as far as the pages go: a red 1280 x 720 window at (100, 100) that
// records the page messages it receives and frees both of their texts, as the launcher's does.
#include <algorithm>
#include <string>
#include <vector>

#include "launcher/pages/WebviewMessage.h"
#include "tests/platform/ui/BrowserTestSupport.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace pages::test {

struct Received {
    std::string name;
    std::string argument;
    bool operator==(const Received&) const = default;
};

class MainWindowRecorder {
public:
    MainWindowRecorder()
        : window(plat::Rect{100, 100, 1380, 820},
                 [this](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
                     if (m == WM_WEBVIEW_MESSAGE) {
                         auto* name = reinterpret_cast<char*>(w);
                         auto* argument = reinterpret_cast<char*>(l);
                         received.push_back(Received{name, argument});
                         delete[] name;
                         delete[] argument;
                         PageMessageHandled();
                         return plat::LRESULT{0};
                     }
                     return plat::test::PaintRedProc(h, m, w, l);
                 }) {}
    bool Got(const Received& message) const {
        return std::find(received.begin(), received.end(), message) != received.end();
    }

    plat::test::TopWindow window;
    std::vector<Received> received;
};

}  // namespace pages::test
