/*
 * Runs a test body on a thread that first leaves the shared mount namespace, and supplies the
 * mount calls such a body can try.
 */
#include "tests/support/MountNamespace.h"

#include <errno.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <thread>

namespace velmora::test {

bool RunInOwnMountNamespace(const std::function<void()>& body, std::string& why) {
    bool ran = false;
    // A mount namespace belongs to the thread that unshares it; the test's own thread keeps the
    // machine's.
    std::thread thread([&] {
        if (unshare(CLONE_NEWNS) != 0) {
            why = std::string("no mount namespace here: ") + std::strerror(errno);
            return;
        }
        // A new namespace copies the mounts with their propagation, so below a shared "/" the
        // body's mounts would still reach the machine's; MS_REC covers the mounts under "/" too.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("the mounts cannot be made private: ") + std::strerror(errno);
            return;
        }
        body();
        ran = true;
    });
    // `ran` and `why` are written by the thread through references, so they are read only after
    // the join.
    thread.join();
    return ran;
}

std::vector<VolumeToMount> VolumesToMount(const std::string& bound) {
    return {
        {"tmpfs", [](const std::string& at) { return mount("tmpfs", at.c_str(), "tmpfs", 0, nullptr); }},
        {"bind mount",
         [bound](const std::string& at) {
             return mount(bound.c_str(), at.c_str(), nullptr, MS_BIND, nullptr);
         }},
    };
}

}  // namespace velmora::test
