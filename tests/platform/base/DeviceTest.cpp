/*
 * These tests check the network addresses, disk serial and GUIDs that describe a device. The first
 * reads the real machine and so checks only the form; the second points the reader at a made-up
 * tree with known results.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/base/Device.h"
#include "tests/support/Sandbox.h"

using namespace plat;

TEST(Device, MacTextsHaveTheIpconfigForm) {
    const std::regex form("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$");
    for (const std::string& mac : GetMacAddresses()) {
        EXPECT_TRUE(std::regex_match(mac, form)) << mac;
        EXPECT_NE(mac, "00-00-00-00-00-00");
    }
    std::string serial = GetDiskSerial();
    // A machine may report no adapters and no serial, and both pass.
    if (!serial.empty()) {
        EXPECT_NE(serial.back(), '\n');
    }
}

// A small tree in place of /sys: which adapters count, in which order, and which disk's serial is
// taken, as the disk reports it.
TEST(Device, ReadsAdaptersAndTheDiskSerialBelowTheSourceRoot) {
    struct File {
        const char* path;
        std::string content;
    };
    // lo and tun0 drop out by their type and wlan0 by its zero address. eth1, which has a device
    // entry, comes before veth0. Of the disks, loop0 and the blank serial are passed over, and sda
    // is taken before sdb. Its page has a 4-byte header whose last byte, 0x0e, is the length 14:
    // 13 characters and a null.
    const File files[] = {
        {"sys/class/net/lo/type", "772\n"},
        {"sys/class/net/lo/address", "00:00:00:00:00:00\n"},
        {"sys/class/net/veth0/type", "1\n"},
        {"sys/class/net/veth0/address", "0a:0b:0c:0d:0e:0f\n"},
        {"sys/class/net/wlan0/type", "1\n"},
        {"sys/class/net/wlan0/address", "00:00:00:00:00:00\n"},
        {"sys/class/net/wlan0/device/vendor", "0x8086\n"},
        {"sys/class/net/eth1/type", "1\n"},
        {"sys/class/net/eth1/address", "00:1a:2b:3c:4d:5e\n"},
        {"sys/class/net/eth1/device/vendor", "0x8086\n"},
        {"sys/class/net/tun0/type", "65534\n"},
        {"sys/block/loop0/serial", "LOOPSERIAL\n"},
        {"sys/block/nvme0n1/device/serial", "     \n"},
        {"sys/block/sda/device/vpd_pg80",
         std::string("\0\x80\0\x0e", 4) + "   S3Z9NB0K  " + std::string(1, '\0')},
        {"sys/block/sdb/device/serial", "SECOND\n"},
    };
    for (const File& file : files) {
        velmora::test::WriteSandboxFile(file.path, file.content);
    }
    SetDeviceSourceRoot((velmora::test::SandboxDir() / "sys").string());
    const std::vector<std::string> macs = GetMacAddresses();
    const std::string serial = GetDiskSerial();
    // The root is shared by the process, so it is put back before anything is checked.
    SetDeviceSourceRoot("/sys");

    EXPECT_EQ(macs, (std::vector<std::string>{"00-1A-2B-3C-4D-5E", "0A-0B-0C-0D-0E-0F"}));
    // The blanks stay: trimming is the device id's own rule.
    EXPECT_EQ(serial, "   S3Z9NB0K  ");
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
    // The top four bits hold the version, 4, and the top two bits of data4 the variant, binary 10,
    // hence 8, 9, A or B in the text.
    EXPECT_EQ(value.data3 >> 12, 4);
    EXPECT_EQ(value.data4[0] >> 6, 2);
}
