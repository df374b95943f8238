/*
 * Checks conversions between UTF-8, wide strings, code page 936 and UTF-16 little-endian bytes,
 * and comparisons that ignore case. The wide strings hold one code point per wchar_t, which needs
 * the 32-bit wchar_t of Linux. Bad input is replaced and not refused: with U+FFFD towards Unicode,
 * with '?' towards code page 936. Converting back therefore yields the replacement, not the
 * original bytes.
 */
#include <gtest/gtest.h>

#include "platform/base/Text.h"

using namespace plat;

TEST(Text, Utf8AndWideConvertBothWaysAndReplaceInvalidInput) {
    struct Case {
        const char* name;
        // A std::string and not a char pointer, so that the row with the embedded NUL keeps its
        // full length.
        std::string utf8;
        std::wstring wide;
        std::string backToUtf8;  // what WideToUtf8(wide) gives
    };
    // Each byte of a broken sequence gets its own U+FFFD: the cut-off E5 BE gives two, the encoded
    // surrogate ED A0 80 three, and F4 90 80 80 four. A decoder that replaces a whole sequence
    // with one mark would fail here.
    const Case cases[] = {
        {"ascii", "Launcher.exe", L"Launcher.exe", "Launcher.exe"},
        {"chinese", "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", L"\u5FAE\u8F6F\u96C5\u9ED1",
         "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600)),
         "\xF0\x9F\x98\x80"},
        {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
        {"stray continuation byte", "a\x80z", L"a\uFFFDz", "a\xEF\xBF\xBDz"},
        {"cut-off sequence at the end", "ab\xE5\xBE", L"ab\uFFFD\uFFFD", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.name;
        EXPECT_EQ(WideToUtf8(c.wide), c.backToUtf8) << c.name;
    }
    // A wide character that is no Unicode scalar value becomes U+FFFD.
    EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    // One past the last code point, U+10FFFF.
    EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0x110000))), "\xEF\xBF\xBD");
}

TEST(Text, CodePage936ConvertsAndReplacesWhatItCannotRepresent) {
    // "物理地址" in code page 936 and UTF-8.
    const std::string gbk = "\xCE\xEF\xC0\xED\xB5\xD8\xD6\xB7";
    // The same four characters take two bytes each in code page 936 and three each in UTF-8, so 8
    // bytes become 12.
    const std::string utf8 = "\xE7\x89\xA9\xE7\x90\x86\xE5\x9C\xB0\xE5\x9D\x80";
    EXPECT_EQ(Cp936ToUtf8(gbk), utf8);
    EXPECT_EQ(Utf8ToCp936(utf8), gbk);
    EXPECT_EQ(Cp936ToWide(gbk), L"\u7269\u7406\u5730\u5740");
    EXPECT_EQ(Cp936ToUtf8("Physical Address"), "Physical Address");

    // A lead byte without its trail byte, and a byte code page 936 does not use.
    EXPECT_EQ(Cp936ToUtf8("a\xCE"), "a\xEF\xBF\xBD");
    // The literal is split because the hex escape would otherwise take in the b as another digit.
    EXPECT_EQ(Cp936ToUtf8("\xFF"
                          "b"),
              "\xEF\xBF\xBD"
              "b");
    // A character code page 936 lacks, and invalid UTF-8, become '?'.
    EXPECT_EQ(Utf8ToCp936("x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(Utf8ToCp936("x\x80y"), "x?y");
    EXPECT_EQ(Utf8ToCp936(""), "");
}

TEST(Text, CaseInsensitiveComparisons) {
    EXPECT_TRUE(EqualsIgnoreCaseAscii("Launcher.EXE", "launcher.exe"));
    EXPECT_FALSE(EqualsIgnoreCaseAscii("Launcher.exe", "Launcher.ex"));
    // These bytes are the two cases of one accented letter. The ASCII comparison keeps them apart,
    // while the wide comparison and ToLowerUtf8 below do fold such letters.
    EXPECT_FALSE(EqualsIgnoreCaseAscii("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
    EXPECT_TRUE(EqualsIgnoreCase(L"SOFTWARE\\Norvane", L"software\\NORVANE"));
    EXPECT_TRUE(EqualsIgnoreCase(L"\u00C4\u0416", L"\u00E4\u0436"));  // Latin-1 and Cyrillic
    EXPECT_FALSE(EqualsIgnoreCase(L"\u5FAE", L"\u5FAF"));
    EXPECT_EQ(ToLowerAscii("GameInfo.INI"), "gameinfo.ini");
    EXPECT_EQ(ToLowerUtf8("\xC3\x84"
                          "Bc"),
              "\xC3\xA4"
              "bc");
}

TEST(Text, Utf16LittleEndianBytes) {
    struct Case {
        const char* name;
        std::wstring wide;
        std::string bytes;
        std::wstring back;
    };
    // Example for the pair: 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D
    // and its lower ten, 0x200, give DE00; with the low byte first that is 3D D8 00 DE. A lone
    // surrogate is already replaced when written.
    const Case cases[] = {
        {"ascii and chinese", L"a\u5FAE", std::string("a\0\xAE\x5F", 4), L"a\u5FAE"},
        {"surrogate pair", std::wstring(1, wchar_t(0x1F600)), std::string("\x3D\xD8\x00\xDE", 4),
         std::wstring(1, wchar_t(0x1F600))},
        {"lone surrogate", std::wstring(1, wchar_t(0xDC00)), "\xFD\xFF", L"\uFFFD"},
        {"terminating nul kept", std::wstring(L"x\0", 2), std::string("x\0\0\0", 4), std::wstring(L"x\0", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf16Le(c.wide), c.bytes) << c.name;
        EXPECT_EQ(Utf16LeToWide(c.bytes), c.back) << c.name;
    }
    // Only the unpaired half is replaced; the unit after it is decoded on its own.
    EXPECT_EQ(Utf16LeToWide(std::string("\x00\xDC"
                                        "A\0",
                                        4)),
              L"\uFFFDA");                                   // a low half alone
    // Three bytes hold one whole unit, and the byte left over is dropped without a replacement
    // character.
    EXPECT_EQ(Utf16LeToWide(std::string("A\0B", 3)), L"A");  // an odd last byte
}
