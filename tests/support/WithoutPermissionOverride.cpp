/*
 * Lends a callback a short-lived thread that has given up three file-permission capabilities, so
 * the caller's own thread has nothing to restore afterwards.
 */
#include "tests/support/WithoutPermissionOverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace velmora::test {

bool RunWithoutPermissionOverride(const std::function<void()>& body, std::string& why) {
    bool ran = false;
    // An exception leaving `body` would end the process, as it does on any std::thread.
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0) {
            why = "the capabilities cannot be read";
            return;
        }
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        // Capabilities are the calling thread's own: the test's thread keeps them.
        if (syscall(SYS_capset, &header, data) != 0) {
            why = "the capabilities cannot be dropped";
            return;
        }
        body();
        ran = true;
    });
    // `ran` and `why` are written by the thread through references, so they are read after the
    // join.
    thread.join();
    return ran;
}

}  // namespace velmora::test
