#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/base/Device.h"

using namespace plat;

TEST(Device, MacTextsHaveTheIpconfigForm) {
    const std::regex form("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$");
    for (const std::string& mac : GetMacAddresses()) {
        EXPECT_TRUE(std::regex_match(mac, form)) << mac;
        EXPECT_NE(mac, "00-00-00-00-00-00");
    }
    std::string serial = GetDiskSerial();
    if (!serial.empty()) {
        EXPECT_NE(serial.front(), ' ');
        EXPECT_NE(serial.back(), '\n');
    }
}

TEST(Device, GuidsAreNewVersion4Values) {
    const std::regex form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string guid = NewGuid();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
    Guid value = NewGuidValue();
    EXPECT_EQ(value.data3 >> 12, 4);
    EXPECT_EQ(value.data4[0] >> 6, 2);
}
