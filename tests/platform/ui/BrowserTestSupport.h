#pragma once
// Helpers for the tests of pages in real browser views: a red window to show them on, a bounded
// wait long enough for a browser process to start and draw on a loaded machine, and this process's
// browser processes and their network namespaces.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestWindows.h"

namespace plat::test {

inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// Pumps the calling thread's messages until `done` or twenty seconds have passed.
template <typename Condition>
bool PumpUntilBrowser(Condition done) {
    return PumpUntil(done, std::chrono::seconds(20));
}

// Paints the whole window red; any other message goes to DefWindowProc.
inline LRESULT PaintRedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        DC* dc = BeginPaint(h, ps);
        dc->FillRect(GetClientRect(h), kRed);
        EndPaint(h, ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// The network namespace a process runs in ("net:[...]"); empty when it cannot be read.
inline std::string NetworkNamespaceOf(const std::string& pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + pid + "/ns/net", error).string();
}

// The processes running the program `name` (WebKitWebProcess, WebKitNetworkProcess) that descend
// from this process.
inline std::vector<std::string> DescendantsNamed(const std::string& name) {
    const auto parentOf = [](const std::string& pid) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = content.rfind(')');
        if (close == std::string::npos) {
            return std::string();
        }
        std::string state, parent;
        std::istringstream(content.substr(close + 2)) >> state >> parent;
        return parent;
    };
    const std::string self = std::to_string(getpid());
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        std::error_code linkError;
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            std::filesystem::read_symlink(entry.path() / "exe", linkError).filename() != name) {
            continue;
        }
        for (std::string up = parentOf(pid); !up.empty() && up != "0" && up != "1"; up = parentOf(up)) {
            if (up == self) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

// The network namespaces of the web processes that descend from this process.
inline std::vector<std::string> WebProcessNamespaces() {
    std::vector<std::string> namespaces;
    for (const std::string& pid : DescendantsNamed("WebKitWebProcess")) {
        namespaces.push_back(NetworkNamespaceOf(pid));
    }
    return namespaces;
}

}  // namespace plat::test
