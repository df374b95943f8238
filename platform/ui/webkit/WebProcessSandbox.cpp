/*
 * Decides whether the pages' web processes can run sandboxed: both helper programs must be
 * executable, then one trial run must end with code 0. The first test that fails returns at once
 * with its reason, and `usable` turns true only after the last one.
 */
#include "platform/ui/webkit/WebProcessSandbox.h"

#include <unistd.h>

#include "platform/base/Process.h"

namespace plat::webkit {
namespace {

// Where WebKit looks for them (fixed when WebKit is built).
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";
// The namespaces WebKit gives a web process; the program run inside does nothing.
constexpr const char* kProbe =
    "/usr/bin/bwrap --ro-bind / / --dev /dev --proc /proc --unshare-pid --unshare-uts --unshare-net "
    "--unshare-ipc --die-with-parent /bin/true";
constexpr uint32_t kProbeMilliseconds = 5000;

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.substr(0, 300);
}

}  // namespace

SandboxCheck CheckWebProcessSandbox() {
    SandboxCheck check;
    // The proxy is looked for here because the probe below runs bubblewrap alone and would succeed
    // without it.
    for (const char* program : {kBubblewrap, kDbusProxy}) {
        if (access(program, X_OK) != 0) {
            check.reason = std::string(program) + " is not installed";
            return check;
        }
    }
    std::string output;
    uint32_t exitCode = 0;
    if (!RunHidden(kProbe, kProbeMilliseconds, output, &exitCode)) {
        check.reason = std::string(kBubblewrap) + " cannot be started";
        return check;
    }
    if (exitCode != 0) {
        // Bubblewrap's own message says more than a number, so the exit code is named only when
        // there was no output: a silent 1 gives "/usr/bin/bwrap ended with 1".
        check.reason = output.empty() ? std::string(kBubblewrap) + " ended with " + std::to_string(exitCode)
                                      : FirstLine(output);
        return check;
    }
    check.usable = true;
    return check;
}

}  // namespace plat::webkit
