/*
 * Creates, destroys, finds and describes windows, whose state lives in records held by Core and
 * guarded by its single mutex. The accessors look a record up by handle under that lock and return
 * copies, or a zero or empty value for an unknown handle. Window procedures and observers are
 * called with the lock released, since they may call back into these functions. A record pointer
 * is therefore good only within one locked block, and code that continues after a callback looks
 * the handle up again.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/WindowObserver.h"

namespace plat {
namespace {

using core::Core;
using core::WindowRecord;

// Destroys a window and those descendants that belong to the calling thread, parent first for
// WM_DESTROY and children first for WM_NCDESTROY. The destroying flag, set under the lock, makes a
// nested call for the same window return at once, for example when its WM_DESTROY handler destroys
// it again.
void DestroyTree(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> guard(Core::Get().mutex);
        WindowRecord* record = Core::Get().Find(hwnd);
        if (record == nullptr || record->destroying) {
            return;
        }
        record->destroying = true;
        // A copy is needed because each destroyed child erases itself from the parent's list while
        // the loop below runs.
        children = record->children;
    }
    observer::Notify(hwnd, observer::Change::Destroying);
    core::CallProcedure(hwnd, WM_DESTROY, 0, 0);
    uint32_t self = CurrentThreadId();
    for (HWND child : children) {
        // Thread id 0 comes back for a child that a handler has already destroyed, so such a child
        // is skipped just like another thread's.
        if (GetWindowThreadId(child) == self) {
            DestroyTree(child);
        }
    }
    core::CallProcedure(hwnd, WM_NCDESTROY, 0, 0);

    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    Core& c = Core::Get();
    WindowRecord* record = c.Find(hwnd);
    if (record == nullptr) {
        return;
    }
    if (WindowRecord* parent = c.Find(record->parent)) {
        std::erase(parent->children, hwnd);
    }
    for (HWND child : record->children) {
        // Children of other threads outlive the parent as hidden top-level windows.
        if (WindowRecord* orphan = c.Find(child)) {
            orphan->parent = nullptr;
            orphan->visible = false;
        }
    }
    if (core::ThreadQueue* queue = c.QueueOf(record->threadId)) {
        c.PurgeWindow(*queue, hwnd);
        core::ForgetInputState(*queue, hwnd);
    }
    // Removal comes last because the steps above still read the parent, children and thread id
    // from the record.
    c.Remove(hwnd);
}

}  // namespace

HWND CreateWindow(const WindowSpec& spec, WindowProc proc, void* userData) {
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> guard(Core::Get().mutex);
        Core& c = Core::Get();
        core::ThreadQueue& queue = c.CurrentQueue();
        // The parent is checked under the same lock that links the child, so it cannot disappear
        // in between.
        if (spec.parent != nullptr && c.Find(spec.parent) == nullptr) {
            return nullptr;
        }
        auto record = std::make_unique<WindowRecord>();
        record->handle = c.NewHandle();
        record->className = spec.className;
        record->title = spec.title;
        record->parent = spec.parent;
        record->rect = spec.rect;
        record->messageOnly = spec.messageOnly;
        record->controlId = spec.controlId;
        // Visibility and the enabled state are kept as separate flags, so their two bits are
        // stripped here and GetWindowStyle adds them back. A style with WS_DISABLED is stored
        // without that bit and with enabled false.
        record->style = spec.style & ~(WS_VISIBLE | WS_DISABLED);
        record->enabled = (spec.style & WS_DISABLED) == 0;
        record->doubleClicks = spec.doubleClicks;
        record->threadId = queue.threadId;
        record->proc = std::make_shared<WindowProc>(proc ? std::move(proc) : WindowProc(DefWindowProc));
        record->userData = userData;
        // The handle is saved now because the record pointer is moved into Core below.
        hwnd = record->handle;
        if (WindowRecord* parent = c.Find(spec.parent)) {
            // New children go to the bottom of their siblings, so creation order is z-order.
            parent->children.push_back(hwnd);
        }
        c.Add(std::move(record));
    }
    observer::Notify(hwnd, observer::Change::Created);
    // The record is already registered, so the WM_CREATE handler can use the handle. An answer of
    // -1 goes through the normal destruction, and the procedure then still receives WM_DESTROY and
    // WM_NCDESTROY.
    if (core::CallProcedure(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window without answering -1, hence the IsWindow
    // test; the one on return covers handlers run by ShowWindow as well.
    if ((spec.visible || (spec.style & WS_VISIBLE) != 0) && !spec.messageOnly && IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

bool DestroyWindow(HWND hwnd) {
    // An unknown handle yields thread id 0 and is refused here too, which counts on no thread
    // having that id.
    if (GetWindowThreadId(hwnd) != CurrentThreadId()) {
        return false;
    }
    DestroyTree(hwnd);
    paint::ForgetWindow(hwnd);
    observer::Notify(hwnd, observer::Change::Destroyed);
    return true;
}

bool IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    return Core::Get().Find(hwnd) != nullptr;
}

void* GetWindowUserData(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->userData : nullptr;
}

void SetWindowUserData(HWND hwnd, void* userData) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    if (WindowRecord* record = Core::Get().Find(hwnd)) {
        record->userData = userData;
    }
}

void ReleaseObjectWindow(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) {
        return;
    }
    // User data is cleared first so that handlers run during destruction read null instead of the
    // departing object. For another thread's window DestroyWindow refuses, and this clearing is
    // the only effect.
    SetWindowUserData(hwnd, nullptr);
    DestroyWindow(hwnd);
}

uint32_t GetWindowThreadId(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->threadId : 0;
}

HWND FindWindow(const std::string& className, const std::wstring& title) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    HWND found = nullptr;
    for (const auto& [key, record] : Core::Get().Windows()) {
        if (record->parent != nullptr || record->destroying) {
            continue;
        }
        if (!className.empty() && !EqualsIgnoreCaseAscii(className, record->className)) {
            continue;
        }
        // Titles must match exactly, case included, unlike class names. With both filters empty,
        // the lowest top-level handle not being destroyed is returned.
        if (!title.empty() && title != record->title) {
            continue;
        }
        // The oldest match, so that the answer does not depend on the table's order.
        if (found == nullptr ||
            reinterpret_cast<uintptr_t>(record->handle) < reinterpret_cast<uintptr_t>(found)) {
            found = record->handle;
        }
    }
    return found;
}

std::string GetClassName(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->className : std::string();
}

std::wstring GetWindowText(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->title : std::wstring();
}

bool SetWindowText(HWND hwnd, const std::wstring& text) {
    // The raw pointer stays valid because SendMessage returns only after the text has been
    // handled. The result is the procedure's answer, so one that returns 0 for WM_SETTEXT makes
    // this false.
    return IsWindow(hwnd) && SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

bool core::StoreWindowText(HWND hwnd, const std::wstring& text) {
    {
        std::lock_guard<std::mutex> guard(Core::Get().mutex);
        WindowRecord* record = Core::Get().Find(hwnd);
        if (record == nullptr) {
            return false;
        }
        record->title = text;
    }
    InvalidateRect(hwnd, nullptr);
    // Notified after the lock is released: an observer calling GetWindowText would otherwise lock
    // the same mutex twice.
    observer::Notify(hwnd, observer::Change::TitleChanged);  // a top-level title shows on the task bar
    return true;
}

uint32_t GetWindowStyle(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    if (record == nullptr) {
        return 0;
    }
    return record->style | (record->visible ? WS_VISIBLE : 0u) | (record->enabled ? 0u : WS_DISABLED);
}

void SetWindowStyle(HWND hwnd, uint32_t style) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    if (WindowRecord* record = Core::Get().Find(hwnd)) {
        record->style = style & ~(WS_VISIBLE | WS_DISABLED);
    }
}

uint32_t GetWindowExStyle(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->exStyle : 0;
}

void SetWindowExStyle(HWND hwnd, uint32_t exStyle) {
    {
        std::lock_guard<std::mutex> guard(Core::Get().mutex);
        WindowRecord* record = Core::Get().Find(hwnd);
        if (record == nullptr || record->exStyle == exStyle) {
            return;
        }
        // Only the change from off to on raises the window. Going from 0 to WS_EX_TOPMOST raises a
        // top-level window; altering other bits while it is set, or clearing it, leaves the order
        // alone and just notifies.
        const bool nowTopmost = (exStyle & WS_EX_TOPMOST) != 0 && (record->exStyle & WS_EX_TOPMOST) == 0;
        record->exStyle = exStyle;
        if (nowTopmost && record->parent == nullptr) {
            core::RaiseTopLevelLocked(hwnd);
        }
    }
    observer::Notify(hwnd, observer::Change::StyleChanged);
}

uint32_t GetDlgCtrlID(HWND hwnd) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(hwnd);
    return record ? record->controlId : 0;
}

HWND GetDlgItem(HWND parent, uint32_t controlId) {
    std::lock_guard<std::mutex> guard(Core::Get().mutex);
    WindowRecord* record = Core::Get().Find(parent);
    if (record == nullptr) {
        return nullptr;
    }
    // If siblings share an id, the first in the children list wins. An id of 0 matches children
    // created without one.
    for (HWND child : record->children) {
        WindowRecord* c = Core::Get().Find(child);
        if (c != nullptr && c->controlId == controlId) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace plat
