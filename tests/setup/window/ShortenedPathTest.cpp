// A long path shortened in its middle: where the cut falls, and the longest form that still fits.
#include "setup/window/ShortenedPath.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(ShortenedPathTest, TheMiddleGivesWayAndTheEndKeepsTheLargerHalf) {
    struct Case {
        const wchar_t* path;
        size_t keep;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"/srv/Velmora", 12, L"/srv/Velmora"},  // no longer than asked: whole
        {L"/srv/Velmora", 40, L"/srv/Velmora"},
        {L"/srv/Velmora", 11, L"/srv/…elmora"},
        {L"/srv/Velmora", 4, L"/s…ra"},
        {L"/srv/Velmora", 1, L"…a"},
        {L"/srv/Velmora", 0, L"…"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenInMiddle(c.path, c.keep), c.shown) << c.keep;
    }
}

TEST(ShortenedPathTest, TheLongestFormThatFitsIsChosen) {
    const std::wstring path = L"/home/player/Games/Velmora/Launcher/Launcher.exe";
    struct Case {
        size_t room;  // the characters that fit, the "…" counted
        std::wstring shown;
    };
    const Case cases[] = {
        {path.size(), path},
        {path.size() - 1, ShortenInMiddle(path, path.size() - 2)},
        {10, ShortenInMiddle(path, 9)},
        {1, L"…"},
        {0, L"…"},  // nothing fits: the mark alone
    };
    for (const Case& c : cases) {
        const auto fits = [&c](const std::wstring& form) { return form.size() <= c.room; };
        EXPECT_EQ(LongestFittingForm(path, fits), c.shown) << c.room;
    }
}

}  // namespace
}  // namespace velmora::test
