/*
 * Asks the user for a folder or a menu choice. An answer set by a test comes first; otherwise the
 * question goes to the current display host through AskHost, which turns the host's callback into
 * a wait that keeps pumping messages. The answer functions are shared by all threads under one
 * mutex and are copied out before being called, so an answer can itself replace them without
 * deadlock.
 */
#include "platform/ui/ShellDialogs.h"

#include <memory>
#include <mutex>

#include "platform/base/Sync.h"
#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::function<std::optional<std::wstring>(HWND)> g_folderAnswer;
std::function<uint32_t(const std::vector<MenuItem>&)> g_menuAnswer;

// Waits for the host's answer with the owner disabled, serving this thread's messages.
template <typename Answer, typename Ask>
Answer AskHost(HWND owner, Answer none, Ask ask) {
    struct Shared {
        Event done{true, false};
        Answer answer;
    };
    // Shared with the callback, so the event outlives this function if the wait returns while Set
    // is still finishing on another thread.
    auto shared = std::make_shared<Shared>();
    shared->answer = none;
    // Only an owner that was enabled is disabled and enabled again; one that was already disabled
    // stays so afterwards.
    bool disabledOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disabledOwner) {
        EnableWindow(owner, false);
    }
    ask([shared](Answer answer) {
        // The answer is stored before the event is set, so the waiting thread reads a finished
        // value.
        shared->answer = std::move(answer);
        shared->done.Set();
    });
    Waitable* objects[] = {&shared->done};
    // There is no time limit: the host has to call back for a cancelled choice too, or this wait
    // does not end.
    WaitPumping(objects, 1, kInfinite);
    if (disabledOwner) {
        EnableWindow(owner, true);
    }
    return shared->answer;
}

}  // namespace

bool BrowseForFolder(HWND owner, std::wstring& folder) {
    std::function<std::optional<std::wstring>(HWND)> answer;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        answer = g_folderAnswer;
    }
    std::optional<std::wstring> chosen;
    if (answer) {
        chosen = answer(owner);
    } else if (DisplayHost* host = CurrentDisplayHost()) {
        chosen = AskHost<std::optional<std::wstring>>(owner, std::nullopt, [host, owner](auto done) {
            host->ChooseFolder(owner, [done](bool picked, const std::string& path) {
                done(picked ? std::optional<std::wstring>(Utf8ToWide(path)) : std::nullopt);
            });
        });
    }
    // A cancelled choice leaves the caller's folder as it was.
    if (!chosen) {
        return false;
    }
    folder = *chosen;
    return true;
}

uint32_t TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, HWND owner, bool returnCommand) {
    std::function<uint32_t(const std::vector<MenuItem>&)> answer;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        answer = g_menuAnswer;
    }
    uint32_t chosen = 0;
    if (answer) {
        chosen = answer(items);
    } else if (DisplayHost* host = CurrentDisplayHost()) {
        std::vector<DisplayHost::MenuEntry> entries;
        for (const MenuItem& item : items) {
            entries.push_back(DisplayHost::MenuEntry{item.id, WideToUtf8(item.text)});
        }
        chosen = AskHost<uint32_t>(
            owner, 0, [host, screen, entries](auto done) { host->PopupMenu(screen, entries, done); });
    }
    // Sent after AskHost has enabled the owner again. The message carries only the low 16 bits of
    // the id, while the return value keeps all of it; the high word 0 marks a menu choice.
    if (chosen != 0 && !returnCommand && owner != nullptr) {
        SendMessage(owner, WM_COMMAND, MAKEWPARAM(LOWORD(chosen), 0), 0);
    }
    return chosen;
}

void SetFolderBrowserAnswer(std::function<std::optional<std::wstring>(HWND)> answer) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_folderAnswer = std::move(answer);
}

void SetPopupMenuAnswer(std::function<uint32_t(const std::vector<MenuItem>&)> answer) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_menuAnswer = std::move(answer);
}

}  // namespace plat
