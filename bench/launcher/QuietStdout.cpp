/*
 * Swaps /dev/null in for descriptor 1 and keeps a duplicate to swap back; a negative saved_ makes
 * further Restore calls harmless.
 */
#include "bench/launcher/QuietStdout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace velmora::bench {

QuietStdout::QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
}

QuietStdout::~QuietStdout() {
    Restore();
}

void QuietStdout::Restore() {
    if (saved_ < 0) {
        return;
    }
    // Text still buffered must drain into /dev/null before the switch.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
}

}  // namespace velmora::bench
