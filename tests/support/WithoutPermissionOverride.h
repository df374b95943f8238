#pragma once
// Tests run as root, who passes by a file's or folder's permissions. A body that must meet them
// as any user does runs here.
#include <functional>
#include <string>

namespace velmora::test {

// Runs `body` on a thread of its own without the capabilities that let root pass by a file's
// permissions, so that a folder's mode counts as it does for any user, and waits for it. False,
// with `why` set and `body` not run, where they cannot be dropped.
bool RunWithoutPermissionOverride(const std::function<void()>& body, std::string& why);

}  // namespace velmora::test
