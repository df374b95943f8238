#pragma once
// The message a page's script sends to the launcher, as the main window receives it.
#include "platform/ui/Messages.h"

enum : plat::UINT {
    // Posted by the page client to the main window for each message of a page's script.
    // wParam: char* to a new char[] holding the message's name, UTF-8, zero-terminated.
    // lParam: char* to a new char[] holding its text argument, UTF-8, zero-terminated; "" when the
    // message has none. Both arrays belong to the receiver, which frees them with delete[].
    WM_WEBVIEW_MESSAGE = 0x4963,
};

// At most this many page messages wait for the main window; the page client drops the rest (and
// logs that at most once a minute) until the window has caught up.
inline constexpr int kMaxWaitingPageMessages = 1000;
// The main window calls this for each WM_WEBVIEW_MESSAGE it has handled (any thread).
void PageMessageHandled();
