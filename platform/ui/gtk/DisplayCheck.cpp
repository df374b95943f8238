// The check a program that needs a screen makes at its entry. It opens the display and closes it
// again, without starting GTK, so that a starter that only hands over to its copy stays quick.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/RetryWhileBusy.h"
#include "platform/ui/DisplayHost.h"

namespace plat {

namespace {
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}
}  // namespace

bool RequireDisplay() {
    if (IsSet(kHeadlessVariable)) {
        return true;
    }
    const std::string program = FileNameOf(GetModulePath());
    if (!IsSet("DISPLAY")) {
        std::fprintf(stderr, "%s: no display to show its window on (DISPLAY is not set)\n", program.c_str());
        return false;
    }
    // A busy X server may refuse a new client for a moment (as the display host allows for).
    Display* display =
        RetryWhileBusy(20, std::chrono::milliseconds(100), [] { return XOpenDisplay(nullptr); });
    if (display == nullptr) {
        std::fprintf(stderr, "%s: no display to show its window on (the display %s cannot be opened)\n",
                     program.c_str(), std::getenv("DISPLAY"));
        return false;
    }
    XCloseDisplay(display);
    return true;
}

}  // namespace plat
