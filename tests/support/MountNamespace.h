#pragma once
// Mounts for tests without touching the machine's: a body runs on a thread of its own that has a
// mount namespace of its own, whose mounts propagate nowhere. What the body mounts is seen by that
// thread alone (and the processes it starts) and goes away when the thread ends.
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

// Runs `body` as above and waits for it. False, with `why` set and `body` not run, where the
// system grants no mount namespace (no privilege for it, as on many CI machines).
bool RunInOwnMountNamespace(const std::function<void()>& body, std::string& why);

// A volume a test mounts at a folder (inside RunInOwnMountNamespace).
struct VolumeToMount {
    const char* what;
    std::function<int(const std::string& at)> mountAt;  // mount(2)'s result
};
// The two kinds: a file system of its own (a tmpfs), and the folder `bound` bound there, of the
// same file system, so that only the mount tells it apart.
std::vector<VolumeToMount> VolumesToMount(const std::string& bound);

}  // namespace velmora::test
