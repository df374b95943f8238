/*
 * Keeps the table from class name to window procedure, creates child controls through it, and
 * walks control groups. RegisterControlClass and FindControlClass share the table under g_mutex,
 * and CreateControl looks the class up there before it makes the window. GetSysColor and
 * GetNextDlgGroupItem do not touch the table.
 */
#include <map>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

namespace plat {
namespace {

std::mutex g_mutex;
// Takes no lock itself: callers hold g_mutex for as long as they use the map or an iterator into
// it. Keys are lower case, so lookups must lower the name too.
std::map<std::string, WindowProc>& Classes() {
    static std::map<std::string, WindowProc> classes = {
        {ToLowerAscii(kStaticClass), StaticProc},
        {ToLowerAscii(kButtonClass), ButtonProc},
        {ToLowerAscii(kProgressClass), ProgressProc},
    };
    return classes;
}

}  // namespace

COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_HIGHLIGHT:
            return RGB(0, 120, 215);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
        default:
            return RGB(0, 0, 0);
    }
}

void RegisterControlClass(const std::string& className, WindowProc proc) {
    std::lock_guard<std::mutex> guard(g_mutex);
    Classes()[ToLowerAscii(className)] = std::move(proc);
}

WindowProc FindControlClass(const std::string& className) {
    std::lock_guard<std::mutex> guard(g_mutex);
    auto it = Classes().find(ToLowerAscii(className));
    return it == Classes().end() ? WindowProc() : it->second;
}

HWND CreateControl(HWND parent, const std::string& className, const std::wstring& text, uint32_t id,
                   const Rect& rect, uint32_t style, WindowProc proc, void* userData) {
    // The class must be known even when proc replaces its procedure.
    WindowProc classProc = FindControlClass(className);
    if (!classProc) {
        return nullptr;
    }
    WindowSpec spec;
    spec.className = className;
    spec.title = text;
    spec.parent = parent;
    spec.rect = rect;
    spec.controlId = id;
    spec.style = style | WS_CHILD;
    // Buttons see a quick second press as WM_LBUTTONDBLCLK, and treat it as a press.
    spec.doubleClicks = EqualsIgnoreCaseAscii(className, kButtonClass);
    return CreateWindow(spec, proc ? std::move(proc) : classProc, userData);
}

HWND GetNextDlgGroupItem(HWND parent, HWND control, bool previous) {
    std::vector<HWND> children = GetChildren(parent);  // creation order
    auto at = std::find(children.begin(), children.end(), control);
    if (at == children.end()) {
        return nullptr;
    }
    size_t index = static_cast<size_t>(at - children.begin());
    size_t first = index;
    while (first > 0 && (GetWindowStyle(children[first]) & WS_GROUP) == 0) {
        --first;
    }
    // Starts after the control, whose own WS_GROUP opens its group rather than ending it.
    size_t end = index + 1;
    while (end < children.size() && (GetWindowStyle(children[end]) & WS_GROUP) == 0) {
        ++end;
    }
    size_t count = end - first;
    for (size_t step = 1; step < count; ++step) {
        // Adding count before subtracting step keeps the unsigned sum from going below zero. With
        // first 0, count 3 and index 1, the next offsets are 2 then 0, and the previous ones 0
        // then 2.
        size_t offset = previous ? (index - first + count - step) % count : (index - first + step) % count;
        HWND candidate = children[first + offset];
        if (HasVisibleStyle(candidate) && IsWindowEnabled(candidate)) {
            return candidate;
        }
    }
    return control;
}

}  // namespace plat
