// The disk serial text rules: the trim every probe applies, the identify-block serial and the
// hexadecimal serial of a storage descriptor.
#include <gtest/gtest.h>

#include "telemetry/DiskSerial.h"

namespace {

TEST(TrimSerialText, TrimsBothEndsOnlyWhenTheTextStartsBadly) {
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {" ", ""},
        {"    ", ""},
        {" \t-\r\n", ""},
        {"  WD-123  ", "WD-123"},
        {"--S3Z9NB0K--", "S3Z9NB0K"},
        {"-A", "A"},
        {"A-", "A-"},  // starts well: trailing characters stay
        {"S3Z9 ", "S3Z9 "},
        {"- - -X- - -", "X"},
        {std::string("\x80Z\x01", 3), std::string("\x80Z\x01", 3)},  // 0x80 widens to a letter
        {std::string("\xE0Z\xE0", 3), "Z"},                          // 0xE0 widens to a symbol
    };
    for (const Case& c : cases) {
        std::string text = c.input;
        TrimSerialText(text);
        EXPECT_EQ(text, c.expected) << "input \"" << c.input << "\"";
    }
}

TEST(IdentifySerialText, ReadsWordsTenToNineteenHighByteFirstWithoutBlanksOrZeros) {
    std::array<uint16_t, 256> block{};
    EXPECT_EQ(IdentifySerialText(block), "");

    const char serial[] = "  WD-WCC4 E0 12345  ";  // 20 bytes as the drive stores them
    for (size_t i = 0; i < 10; ++i) {
        block[10 + i] = static_cast<uint16_t>((static_cast<uint8_t>(serial[2 * i]) << 8) |
                                              static_cast<uint8_t>(serial[2 * i + 1]));
    }
    block[9] = 0x4142;  // outside the field
    block[20] = 0x4344;
    EXPECT_EQ(IdentifySerialText(block), "WD-WCC4E012345");

    block[12] = 0x0041;  // "-W" becomes a zero byte, dropped like a blank, and "A"
    EXPECT_EQ(IdentifySerialText(block), "WDACC4E012345");
}

TEST(DecodeHexSerial, SwapsByteOrderPerGroupAndSkipsZeros) {
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"    ", ""},    // blanks count as zero digits
        {"3142", "B1"},  // characters 3-4 first, then 1-2
        {"31423344", "B1D3"},
        {"5a5A", "ZZ"},  // either letter case
        {"4100", "A"},   // zero bytes are skipped
        {"41", "A"},     // a short last group reads zeros past the end, never past the text
        {"314", "@1"},   // "4" and a zero past the end make 0x40
        {"zz41", "A"},   // non-hexadecimal characters count as 0
    };
    for (const Case& c : cases) {
        std::string output = "pre";
        DecodeHexSerial(c.input, output);
        EXPECT_EQ(output, "pre" + c.expected) << "input \"" << c.input << "\"";
    }
}

}  // namespace
