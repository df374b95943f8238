/*
 * Keeps menus in memory and hands out their addresses as handles. One mutex guards the map that
 * owns every menu and the map from top-level windows to their system menus; handles from callers
 * are checked against the owning map before use. Menus are built item by item or parsed from
 * resource text by MenuScript. To show one, its items are copied into a flat list under the mutex
 * and passed on after it is released, so menus can be used while the user chooses.
 */
#include "platform/ui/Menus.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/Resources.h"
#include "platform/base/Text.h"
#include "platform/ui/ShellDialogs.h"

namespace plat {

struct Menu {
    // Separators and sub-menu entries keep id 0; popup is set for a sub-menu entry alone.
    struct Item {
        uint32_t id = 0;
        std::wstring text;
        bool separator = false;
        HMENU popup = nullptr;
    };
    std::vector<Item> items;
    HWND systemOf = nullptr;  // the window whose system menu this is
};

namespace {

// Not recursive: functions ending in Locked expect the caller to hold it, and public functions
// that take it must not be called meanwhile.
std::mutex g_mutex;
std::map<HMENU, std::unique_ptr<Menu>> g_menus;  // every live menu, sub-menus included
std::map<HWND, HMENU> g_systemMenus;             // by top-level window

// The menu when the handle is live; sets the last error otherwise. Lock held.
Menu* Live(HMENU menu) {
    // The handle is looked up as a plain address before anything reads through it, so one whose
    // menu is destroyed is refused without touching freed memory.
    if (menu == nullptr || g_menus.count(menu) == 0) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return menu;
}

HMENU NewMenuLocked() {
    auto menu = std::make_unique<Menu>();
    HMENU handle = menu.get();
    g_menus.emplace(handle, std::move(menu));
    return handle;
}

void DestroyLocked(HMENU menu) {
    // Sub-menus go first, while the item list that names them still exists; the erase then frees
    // the menu itself.
    for (Menu::Item& item : menu->items) {
        if (item.popup != nullptr)
            DestroyLocked(item.popup);
    }
    g_menus.erase(menu);
}

void FillStandardSystemItems(Menu& menu) {
    // The assignment replaces the whole list, so sub-menus must be destroyed before this runs on a
    // used menu.
    menu.items = {{static_cast<uint32_t>(SC_RESTORE), L"Restore", false, nullptr},
                  {static_cast<uint32_t>(SC_MINIMIZE), L"Minimize", false, nullptr},
                  {0, L"", true, nullptr},
                  {static_cast<uint32_t>(SC_CLOSE), L"Close", false, nullptr}};
}

// Drops the system menus of windows that are gone. Lock held.
void ForgetGoneWindowsLocked() {
    for (auto it = g_systemMenus.begin(); it != g_systemMenus.end();) {
        if (IsWindow(it->first)) {
            ++it;
        } else {
            DestroyLocked(it->second);
            // erase returns the next entry, which keeps the loop valid.
            it = g_systemMenus.erase(it);
        }
    }
}

std::vector<MenuItem> TrackedItems(HMENU menu) {
    std::vector<MenuItem> items;
    std::lock_guard<std::mutex> guard(g_mutex);
    if (Live(menu) == nullptr)
        return items;
    for (const Menu::Item& item : menu->items) {
        // Sub-menu entries are left out, so a menu made only of them yields an empty list.
        // Separators become id 0 with no text.
        if (item.popup == nullptr)
            items.push_back(MenuItem{item.separator ? 0 : item.id, item.separator ? L"" : item.text});
    }
    return items;
}

// The menu body of a resource script.
class MenuScript {
public:
    explicit MenuScript(std::string text) : text_(std::move(text)) {}

    // Fills `menu` with the items up to the end of the text (or of the block at `depth` > 0).
    bool ParseItems(HMENU menu, int depth) {
        for (;;) {
            std::string word = NextWord();
            // An empty word means the end of the text or a character that starts no keyword; AtEnd
            // tells them apart. Ending inside an open block is an error.
            if (word.empty())
                return depth == 0 && AtEnd();
            if (word == "END" || word == "}")
                return depth > 0;
            if (word == "MENUITEM") {
                if (!ParseItem(menu))
                    return false;
            } else if (word == "POPUP") {
                std::wstring caption;
                if (!ReadString(caption))
                    return false;
                const std::string open = NextWord();
                if (open != "BEGIN" && open != "{")
                    return false;
                HMENU popup = NewMenuLocked();
                // Attached before its contents are parsed, so that after a syntax error destroying
                // the root frees this sub-menu too.
                menu->items.push_back(Menu::Item{0, caption, false, popup});
                if (!ParseItems(popup, depth + 1))
                    return false;
            } else {
                return false;
            }
        }
    }

private:
    bool ParseItem(HMENU menu) {
        SkipBlanks();
        // Tested before the caption because this word stands unquoted where a caption would.
        if (text_.compare(at_, 9, "SEPARATOR") == 0) {
            at_ += 9;
            menu->items.push_back(Menu::Item{0, L"", true, nullptr});
            return true;
        }
        std::wstring caption;
        if (!ReadString(caption))
            return false;
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != ',')
            return false;
        ++at_;
        SkipBlanks();
        size_t start = at_;
        uint64_t id = 0;
        // Stopping once the value passes 32 bits keeps the 64-bit sum from overflowing: it reaches
        // at most 42949672959. Such an id is then rejected, as is a missing one.
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && id <= 0xFFFFFFFFu)
            id = id * 10 + static_cast<uint64_t>(text_[at_++] - '0');
        if (at_ == start || id > 0xFFFFFFFFu)
            return false;
        menu->items.push_back(Menu::Item{static_cast<uint32_t>(id), caption, false, nullptr});
        return true;
    }

    void SkipBlanks() {
        for (;;) {
            while (at_ < text_.size() &&
                   (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
                ++at_;
            // Loops because blanks or another comment may follow a comment. At the end of the text
            // the comparison fails and the loop ends.
            if (text_.compare(at_, 2, "//") != 0)
                return;
            while (at_ < text_.size() && text_[at_] != '\n')
                ++at_;
        }
    }

    bool AtEnd() {
        SkipBlanks();
        return at_ >= text_.size();
    }

    // A keyword, or "{" / "}"; "" at the end of the text.
    std::string NextWord() {
        SkipBlanks();
        if (at_ < text_.size() && (text_[at_] == '{' || text_[at_] == '}'))
            return std::string(1, text_[at_++]);
        // Keywords are upper case only. Any other character gives an empty word and is not
        // consumed, so the parser stops there instead of skipping it.
        size_t start = at_;
        while (at_ < text_.size() && ((text_[at_] >= 'A' && text_[at_] <= 'Z') || text_[at_] == '_'))
            ++at_;
        return text_.substr(start, at_ - start);
    }

    bool ReadString(std::wstring& out) {
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != '"')
            return false;
        std::string value;
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == '"') {
                // A doubled quote stands for one: "a ""b""" reads as a "b". Backslashes have no
                // special meaning.
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                    value += '"';
                    ++at_;
                    continue;
                }
                ++at_;
                // Converted as a whole, since a UTF-8 character may span several bytes. The output
                // is untouched when the closing quote is missing.
                out = Utf8ToWide(value);
                return true;
            }
            value += text_[at_];
        }
        return false;
    }

    std::string text_;
    // Never passes the length of the text; compare would throw beyond it.
    size_t at_ = 0;
};

}  // namespace

HMENU CreatePopupMenu() {
    std::lock_guard<std::mutex> guard(g_mutex);
    return NewMenuLocked();
}

bool AppendMenu(HMENU menu, uint32_t flags, uintptr_t idOrPopup, const std::wstring& text) {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (Live(menu) == nullptr)
        return false;
    Menu::Item item;
    // The separator flag wins over MF_POPUP, and the id and text are then ignored.
    if (flags & MF_SEPARATOR) {
        item.separator = true;
    } else if (flags & MF_POPUP) {
        HMENU popup = reinterpret_cast<HMENU>(idOrPopup);
        // A menu cannot contain itself, and a system menu stays with its window.
        if (Live(popup) == nullptr || popup == menu || popup->systemOf != nullptr)
            return false;
        // The sub-menu now belongs to this menu and is destroyed along with it.
        item.popup = popup;
        item.text = text;
    } else {
        item.id = static_cast<uint32_t>(idOrPopup);
        item.text = text;
    }
    menu->items.push_back(std::move(item));
    return true;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard<std::mutex> guard(g_mutex);
    return Live(menu) ? static_cast<int>(menu->items.size()) : -1;
}

uint32_t GetMenuItemID(HMENU menu, int position) {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (Live(menu) == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return kNoMenuItemId;
    const Menu::Item& item = menu->items[static_cast<size_t>(position)];
    // A separator reports 0, a sub-menu entry the same value as a bad position.
    return item.popup != nullptr ? kNoMenuItemId : item.id;
}

std::wstring GetMenuString(HMENU menu, int position) {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (Live(menu) == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return std::wstring();
    return menu->items[static_cast<size_t>(position)].text;
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (Live(menu) == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<size_t>(position)].popup;
}

bool DestroyMenu(HMENU menu) {
    std::lock_guard<std::mutex> guard(g_mutex);
    // A system menu is refused because the window map would be left with a dead handle.
    if (Live(menu) == nullptr || menu->systemOf != nullptr)
        return false;
    // A sub-menu goes with its parent; taking it out of the parent keeps the parent sound.
    for (auto& [handle, other] : g_menus) {
        for (auto it = other->items.begin(); it != other->items.end(); ++it) {
            if (it->popup == menu) {
                other->items.erase(it);
                break;
            }
        }
    }
    DestroyLocked(menu);
    return true;
}

HMENU LoadMenu(uint32_t id) {
    const Resource* resource = FindResource(id, "MENU");
    // Resources may carry the type as a name or as its number.
    if (resource == nullptr)
        resource = FindResource(id, "4");
    if (resource == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_mutex);
    HMENU menu = NewMenuLocked();
    // Copied with its explicit size, so the resource text needs no terminator.
    MenuScript script(std::string(static_cast<const char*>(resource->data), resource->size));
    if (!script.ParseItems(menu, 0)) {
        // Frees the items and sub-menus read before the error.
        DestroyLocked(menu);
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return menu;
}

HMENU GetSystemMenu(HWND hwnd, bool revert) {
    HWND top = GetTopLevel(hwnd);
    if (top == nullptr || !IsWindow(top)) {
        SetLastError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    ForgetGoneWindowsLocked();
    // A reference to the map slot: the first request creates it empty, and the assignment below
    // fills it.
    HMENU& menu = g_systemMenus[top];
    if (menu == nullptr) {
        menu = NewMenuLocked();
        menu->systemOf = top;
        FillStandardSystemItems(*menu);
    } else if (revert) {
        // Reverting keeps the menu object and replaces its items, so handles the caller holds stay
        // valid, while those of its sub-menus die.
        for (Menu::Item& item : menu->items) {
            if (item.popup != nullptr)
                DestroyLocked(item.popup);
        }
        FillStandardSystemItems(*menu);
    }
    return revert ? nullptr : menu;
}

uint32_t TrackSystemMenu(HWND hwnd, Point screen) {
    HWND top = GetTopLevel(hwnd);
    HMENU menu = GetSystemMenu(top, false);
    if (menu == nullptr)
        return 0;
    // Asks for the chosen id as the result; 0 means that nothing was chosen and posts no command.
    const uint32_t chosen = TrackPopupMenu(TrackedItems(menu), screen, top, true);
    if (chosen != 0)
        PostMessage(top, WM_SYSCOMMAND, chosen, 0);
    return chosen;
}

uint32_t TrackPopupMenu(HMENU menu, uint32_t flags, Point screen, HWND owner) {
    std::vector<MenuItem> items = TrackedItems(menu);
    if (items.empty())
        return 0;
    // Calls the overload that takes an item list; its last argument tells whether the caller asked
    // for the id with TPM_RETURNCMD.
    return TrackPopupMenu(items, screen, owner, (flags & TPM_RETURNCMD) != 0);
}

}  // namespace plat
