/*
 * Keeps a table of tray icons keyed by owner window and id, and forwards changes to the current
 * display host when there is one. The table decides whether an icon exists, the host only whether
 * it is seen. g_mutex covers just the table access and is released before the host is called or a
 * message is posted.
 */
#include "platform/ui/TrayIcon.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::map<std::pair<HWND, uint32_t>, TrayIconData> g_icons;

void Present(const TrayIconData& data) {
    if (DisplayHost* host = CurrentDisplayHost()) {
        host->ShowTrayIcon(data.owner, data.id, data.icon, data.tip);
    }
}

}  // namespace

bool AddTrayIcon(const TrayIconData& data) {
    if (!IsWindow(data.owner)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        // emplace leaves an existing entry alone, so a duplicate add fails with the first icon's
        // data and display unchanged.
        if (!g_icons.emplace(std::make_pair(data.owner, data.id), data).second) {
            return false;
        }
    }
    Present(data);
    return true;
}

bool ModifyTrayIcon(const TrayIconData& data) {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        auto it = g_icons.find(std::make_pair(data.owner, data.id));
        if (it == g_icons.end()) {
            return false;
        }
        // The whole record is replaced, callback message included, so callers must fill every
        // field.
        it->second = data;
    }
    Present(data);
    return true;
}

bool DeleteTrayIcon(HWND owner, uint32_t id) {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_icons.erase(std::make_pair(owner, id)) == 0) {
            return false;
        }
    }
    if (DisplayHost* host = CurrentDisplayHost()) {
        host->RemoveTrayIcon(owner, id);
    }
    return true;
}

bool HasTrayIcon(HWND owner, uint32_t id) {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_icons.count(std::make_pair(owner, id)) != 0;
}

bool IsTrayIconShown(HWND owner, uint32_t id) {
    if (!HasTrayIcon(owner, id)) {
        return false;
    }
    DisplayHost* host = CurrentDisplayHost();
    return host == nullptr || host->TrayIconShown(owner, id);
}

bool tray::HideMinimizesInstead(HWND window) {
    if (GetParent(window) != nullptr) {
        return false;
    }
    std::vector<uint32_t> ids;
    {
        // IsTrayIconShown locks g_mutex through HasTrayIcon, and a std::mutex cannot be locked
        // twice by one thread, so the ids are gathered first and queried after release.
        std::lock_guard<std::mutex> guard(g_mutex);
        for (const auto& [key, data] : g_icons) {
            if (key.first == window) {
                ids.push_back(key.second);
            }
        }
    }
    for (uint32_t id : ids) {
        if (IsTrayIconShown(window, id)) {
            return false;
        }
    }
    // With ids 1 and 2 and only 2 shown, the loop has already returned false; a window without
    // icons gives false here.
    return !ids.empty();
}

bool ClickTrayIcon(HWND owner, uint32_t id, UINT mouseMessage) {
    UINT callback = 0;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        auto it = g_icons.find(std::make_pair(owner, id));
        if (it == g_icons.end()) {
            return false;
        }
        callback = it->second.callbackMessage;
    }
    return PostMessage(owner, callback, id, static_cast<LPARAM>(mouseMessage));
}

}  // namespace plat
