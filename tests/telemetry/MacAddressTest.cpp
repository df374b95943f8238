// The MAC text of a device id: the listing in the form of "ipconfig /all" and its parser.
#include <gtest/gtest.h>

#include "platform/base/Device.h"
#include "platform/base/Text.h"
#include "telemetry/MacAddress.h"

namespace {

TEST(ParseIpconfigMac, CopiesAtMostSeventeenBytesAfterTheFirstLabel) {
    // The parser works on bytes, so the label has to be in code page 936 and not in this source
    // file's UTF-8.
    const std::string chineseLabel = plat::Utf8ToCp936("物理地址");
    struct Case {
        const char* name;
        std::string text;
        // The length returned is the number of bytes copied, which need not all belong to an
        // address. In the short case "00-1A" gives 5, the line end 2, the indent 3 and "DHCP En"
        // 7, together 17.
        size_t expectedLength;
        std::string expectedMac;  // "untouched" when nothing is written
    } cases[] = {
        {"empty", "", 0, "untouched"},
        {"blank", "   \r\n  ", 0, "untouched"},
        {"no label", "Ethernet adapter:\r\n   Description . . : Intel\r\n", 0, "untouched"},
        {"label without separator", "   Physical Address. . . . 00-1A-2B-3C-4D-5E", 0, "untouched"},
        {"english", "   Physical Address. . . : 00-1A-2B-3C-4D-5E\r\n", 17, "00-1A-2B-3C-4D-5E"},
        {"first of two", "Physical Address: AA-AA-AA-AA-AA-AA\r\nPhysical Address: BB-BB-BB-BB-BB-BB", 17,
         "AA-AA-AA-AA-AA-AA"},
        {"tunnel address cut", "Physical Address. : 00-00-00-00-00-00-00-E0\r\n", 17, "00-00-00-00-00-00"},
        {"short address keeps the line end", "Physical Address. : 00-1A\r\n   DHCP Enabled", 17,
         "00-1A\r\n   DHCP En"},
        {"text ends after separator", "Physical Address. : ", 0, ""},
        {"chinese", "   " + chineseLabel + ". . . : 00-1A-2B-3C-4D-5F\r\n", 17, "00-1A-2B-3C-4D-5F"},
        {"english wins over chinese",
         chineseLabel + ": 11-11-11-11-11-11\r\nPhysical Address: 22-22-22-22-22-22", 17,
         "22-22-22-22-22-22"},
    };
    for (const Case& c : cases) {
        // Tells "nothing written" from "written as empty": without a label and separator the text
        // stays, while a separator at the very end of the listing clears it and also returns 0.
        std::string mac = "untouched";
        EXPECT_EQ(ParseIpconfigMac(c.text, mac), c.expectedLength) << c.name;
        EXPECT_EQ(mac, c.expectedMac) << c.name;
    }
}

TEST(ParseIpconfigMac, ReadsTheListingMadeFromThePlatformsAdapters) {
    std::string mac;
    // Formatter and parser must agree on label and separator. Of two adapters only the first is
    // read, and an empty list gives a listing with no address to find.
    EXPECT_EQ(ParseIpconfigMac(FormatIpconfigText({"00-1A-2B-3C-4D-5E", "66-77-88-99-AA-BB"}), mac), 17u);
    EXPECT_EQ(mac, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(ParseIpconfigMac(FormatIpconfigText({}), mac), 0u);
}

TEST(GetMacAddressText, GivesTheFirstAdapterOrNothing) {
    std::vector<std::string> adapters = plat::GetMacAddresses();
    // With no adapter the expected text is empty, so the old content must be cleared and not left
    // as it was.
    std::string mac = "stale";
    GetMacAddressText(mac);
    EXPECT_EQ(mac, adapters.empty() ? "" : adapters.front().substr(0, 17));
}

}  // namespace
