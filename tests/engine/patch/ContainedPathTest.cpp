/*
 * Checks the rule that tells a path staying inside its folder from one that could leave it, with
 * both slash styles.
 */
#include <gtest/gtest.h>

#include "engine/patch/ContainedPath.h"

namespace {

TEST(IsContainedPath, AcceptsOnlyPathsThatStayInside) {
    // A ".." component is refused even where the path would resolve inside, as in "sub/../a",
    // while dots within a longer name such as "..name" pass.
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"a.bin", true},
        {"sub\\a.bin", true},
        {"sub/a.bin", true},
        {"..name", true},
        {"a..\\b", true},
        {".\\a.bin", true},
        {"", false},
        {"..", false},
        {"..\\a", false},
        {"../a", false},
        {"sub\\..\\..\\a", false},
        {"sub/../a", false},
        {"\\a", false},
        {"/etc/passwd", false},
        {"C:\\a", false},
        {"C:a", false},
        {"a:stream", false},
        {"sub\\..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsContainedPath(c.path), c.inside) << c.path;
    }
    // The explicit length keeps the NUL in the view; as a plain C string this would read as "a".
    EXPECT_FALSE(IsContainedPath(std::string_view("a\0b", 3)));
}

}  // namespace
