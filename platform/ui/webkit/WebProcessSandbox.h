#pragma once
// Internal to plat_ui_webkit: whether WebKit's web-process sandbox can start on this system. WebKit
// runs each web process inside bubblewrap ("/usr/bin/bwrap", with "/usr/bin/xdg-dbus-proxy" for
// the session bus) in namespaces of its own; where the system allows no namespaces (some
// containers), the web process could not start and the pages would stay empty. The check runs
// bubblewrap once the way WebKit does, with the same namespaces. Any thread; it waits for the probe
// (a few milliseconds).
#include <string>

namespace plat::webkit {

struct SandboxCheck {
    bool usable = false;
    std::string reason;  // why not, when not usable
};

SandboxCheck CheckWebProcessSandbox();

}  // namespace plat::webkit
