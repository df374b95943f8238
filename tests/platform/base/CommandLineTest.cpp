/*
 * These tests check how a command line is split into arguments and how arguments are quoted and
 * joined back into one. The two directions must agree: whatever is joined has to split into the
 * same arguments.
 */
#include <gtest/gtest.h>

#include "platform/base/Process.h"

using namespace plat;

TEST(CommandLine, SplitsByTheWindowsRules) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    // Backslashes are special only in front of a quote. There each pair becomes one backslash, and
    // an odd one left over makes the quote a plain character.
    const Case cases[] = {
        {"Launch.bin -runbin", {"Launch.bin", "-runbin"}},
        {"  Launch.bin\t -runbin  ", {"Launch.bin", "-runbin"}},
        {"\"C:\\My Games\\Launcher.exe\" -repaire", {"C:\\My Games\\Launcher.exe", "-repaire"}},
        {"C:\\dir\\prog.exe a\\b", {"C:\\dir\\prog.exe", "a\\b"}},  // backslashes are plain
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\\\"b", {"p", "a\"b"}},          // \" is a quote
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},  // \\" is a backslash and a quote that groups
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},    // \\\" is a backslash and a quote
        {"p \"a\\\\\"", {"p", "a\\"}},
        {"p \"\"", {"p", ""}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},  // "" inside quotes is a quote
        {"p ab\"c d\"e", {"p", "abc de"}},
        {"\"C:\\My Games\\\" -x", {"C:\\My Games\\", "-x"}},  // the program name knows no escapes
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST(CommandLine, QuotingRoundTrips) {
    const std::vector<std::string> arguments = {
        "Launch.bin",
        "",
        "plain",
        "two words",
        "trailing blank ",
        "quote\"inside",
        "back\\slash",
        "ends with backslash\\",
        "\\\\server\\share\\",
        "\"",
        "\\\"",
        "tab\there",
        "-force-d3d12",
        "\xE5\xBE\xAE\xE8\xBD\xAF",
    };
    // All arguments are joined into one line, so a quoting mistake in one would also shift or
    // merge those after it.
    const std::string joined = JoinCommandLine(arguments);
    EXPECT_EQ(SplitCommandLine(joined), arguments) << joined;
    EXPECT_EQ(QuoteArgument("simple"), "simple");
    // The final backslash is doubled, or it would escape the closing quote and the argument would
    // run on.
    EXPECT_EQ(QuoteArgument("a b\\"), "\"a b\\\\\"");
    EXPECT_EQ(QuoteArgument("C:\\My Games\\"), "\"C:\\My Games\\\\\"");
    EXPECT_EQ(JoinCommandLine({"C:\\My Games\\Launcher.exe", "-repair"}),
              "\"C:\\My Games\\Launcher.exe\" -repair");
}
