// Retrying a call that the other side refused for a moment (EAGAIN), and only that.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/base/RetryWhileBusy.h"

namespace {

TEST(RetryWhileBusy, RetriesOnlyWhileTheFailureIsEagainAndAtMostItsTries) {
    struct Case {
        const char* name;
        int failures;  // calls that fail before one succeeds
        int failureErrno;
        bool succeeds;
        int calls;
    } cases[] = {
        {"succeeds at once", 0, 0, true, 1},
        {"busy twice, then succeeds", 2, EAGAIN, true, 3},
        {"busy on every try", 100, EAGAIN, false, 5},
        {"refused for another reason", 100, ECONNREFUSED, false, 1},
        {"failure without an errno", 100, 0, false, 1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        // The lambda counts its own calls. With 2 failures it compares 0, 1 and 2 with 2, so the
        // third call succeeds and calls ends at 3. With 100 failures success lies far past the
        // limit of 5, so the count shows where retrying stopped.
        const bool result = plat::RetryWhileBusy(5, std::chrono::milliseconds(1), [&] {
            if (calls++ < c.failures) {
                // The caller decides from errno after a failed call, so every failing call sets
                // it, even to 0.
                errno = c.failureErrno;
                return false;
            }
            return true;
        });
        EXPECT_EQ(result, c.succeeds) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST(RetryWhileBusy, HandsBackTheSuccessfulValue) {
    int value = 7;
    int calls = 0;
    // The return type is spelled out because nullptr and &value would deduce different types. Null
    // counts as the failure here.
    int* got = plat::RetryWhileBusy(3, std::chrono::milliseconds(1), [&]() -> int* {
        if (calls++ == 0) {
            errno = EAGAIN;
            return nullptr;
        }
        return &value;
    });
    EXPECT_EQ(got, &value);
}

}  // namespace
