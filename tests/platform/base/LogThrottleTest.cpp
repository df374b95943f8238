// Lines a page can cause are bounded in any rhythm: the first at once, then at most one a minute,
// each standing for the events held back since the line before.
#include "platform/base/LogThrottle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace plat {
namespace {

TEST(LogThrottle, AnyRhythmWritesTheFirstThenAtMostOneLineAMinute) {
    constexpr uint32_t kMinute = LogThrottle::kIntervalMilliseconds;
    const struct {
        const char* name;
        uint32_t start;
        uint32_t gap;  // between events
        uint32_t events;
        std::vector<uint32_t> lines;  // what each written line stands for, in order
    } rows[] = {
        {"a flood", 1000, 1, 5000, {1}},
        // Once per burst let this write every time: 1.1 s apart for twenty minutes.
        {"a refusal every 1.1 seconds", 1000, 1100, 1100, {1,  55, 55, 55, 55, 55, 55, 55, 55, 55,
                                                           55, 55, 55, 55, 55, 55, 55, 55, 55, 55}},
        {"an event a minute apart", 1000, kMinute, 3, {1, 1, 1}},
        {"a clock that wraps", UINT32_MAX - 5000, 1000, 70, {1, 60}},
    };
    for (const auto& row : rows) {
        LogThrottle throttle;
        std::vector<uint32_t> lines;
        for (uint32_t i = 0; i < row.events; ++i) {
            if (const uint32_t count = throttle.Pass(row.start + i * row.gap)) {
                lines.push_back(count);
            }
        }
        EXPECT_EQ(lines, row.lines) << row.name;
    }
}

TEST(LogThrottle, ALineSaysHowManyEventsItStandsFor) {
    EXPECT_EQ(LogThrottle::Times(1), " (1 time)");
    EXPECT_EQ(LogThrottle::Times(55), " (55 times)");
}

}  // namespace
}  // namespace plat
