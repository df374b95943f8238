#pragma once
// The folder browser and pop-up menus: modal on the calling thread, which keeps serving its
// messages (and sends) while the user chooses; the owner window is disabled meanwhile. The
// display host presents them where the desktop offers; without a host (and without a test's
// answer) the folder browser is cancelled and the menu dismissed at once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace plat {

// True and the chosen folder (a path of this platform) when the user picked one.
bool BrowseForFolder(HWND owner, std::wstring& folder);

struct MenuItem {
    uint32_t id = 0;
    std::wstring text;  // empty: a separator
};
// Shows the menu at the screen point; returns the chosen item's id, 0 when dismissed. Unless
// `returnCommand`, the choice is also sent to the owner as WM_COMMAND (id, 0), as TrackPopupMenu
// does without TPM_RETURNCMD.
uint32_t TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, HWND owner,
                        bool returnCommand = false);

// For tests: answers in place of the user (called on the asking thread). nullptr removes them.
void SetFolderBrowserAnswer(std::function<std::optional<std::wstring>(HWND owner)> answer);
void SetPopupMenuAnswer(std::function<uint32_t(const std::vector<MenuItem>& items)> answer);

}  // namespace plat
