// Device sources from sysfs. Adapters and disks are taken in name order so that the same machine
// always gives the same texts; adapters backed by hardware come before virtual ones.
#include "platform/base/Device.h"

#include <dirent.h>
#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace plat {

namespace {
// Guards sourceRoot; SourceRoot hands out a copy, so the file reads that follow run without the
// lock.
std::mutex rootLock;
std::string sourceRoot = "/sys";

std::string SourceRoot() {
    std::lock_guard<std::mutex> guard(rootLock);
    return sourceRoot;
}

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    // Directory order is not fixed, so the names are sorted. The order is by character, which puts
    // eth10 before eth2. A folder that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string content(4096, '\0');
    // Takes at most 4096 bytes. A missing file reads 0 bytes and gives an empty string, so callers
    // treat it like an empty one.
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<size_t>(in.gcount()));
    return content;
}

std::string Trim(const std::string& text) {
    size_t first = 0, last = text.size();
    // The cast matters where char is signed: bytes above 0x7F would be negative there and be
    // trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// "aa:bb:cc:dd:ee:ff" as "AA-BB-CC-DD-EE-FF"; "" for anything else or an all-zero address.
std::string MacText(const std::string& address) {
    unsigned int b[6];
    char tail;
    // Exactly 6 means six fields and nothing after them. A longer hardware address, or a line end
    // still in place, fills the tail and gives 7, which is why callers trim first.
    if (sscanf(address.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
               &tail) != 6)
        return std::string();
    if ((b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) == 0)
        return std::string();
    char text[18];
    snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

bool HoldsMoreThanBlanks(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

// The file's text without the line end the system appends and without zero bytes.
std::string ReportedText(std::string text) {
    // Zero bytes go first so that a line end hidden behind them becomes the last character: "X1",
    // a line end and a zero byte give "X1". Only one line end is removed.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

bool IsWholeDisk(const std::string& name) {
    for (const char* skipped : {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"}) {
        // Searching from the end with position 0 can match only at the start, so this is a prefix
        // test: "dm-0" is skipped and "sda" is kept.
        if (name.rfind(skipped, 0) == 0)
            return false;
    }
    return true;
}
}  // namespace

void SetDeviceSourceRoot(const std::string& root) {
    std::lock_guard<std::mutex> guard(rootLock);
    sourceRoot = root;
}

std::vector<std::string> GetMacAddresses() {
    const std::string root = SourceRoot() + "/class/net/";
    std::vector<std::string> hardware, virtualAdapters;
    for (const std::string& name : SortedEntries(root)) {
        std::string folder = root + name;
        if (Trim(ReadSmallFile(folder + "/type")) != "1")
            continue;  // Ethernet-like only: skips loopback
        std::string text = MacText(Trim(ReadSmallFile(folder + "/address")));
        if (text.empty())
            continue;
        bool isHardware = false;
        // An adapter backed by hardware has a "device" entry leading to its device folder; a
        // virtual one has none, so being able to open it decides the group.
        if (DIR* device = opendir((folder + "/device").c_str())) {
            isHardware = true;
            closedir(device);
        }
        (isHardware ? hardware : virtualAdapters).push_back(text);
    }
    // Both lists are already in name order, so appending keeps that order within each group:
    // docker0 sorts before eth0 but comes after it here when only eth0 has a device.
    hardware.insert(hardware.end(), virtualAdapters.begin(), virtualAdapters.end());
    return hardware;
}

std::string GetDiskSerial() {
    const std::string root = SourceRoot() + "/block/";
    for (const std::string& name : SortedEntries(root)) {
        if (!IsWholeDisk(name))
            continue;
        std::string folder = root + name;
        // The first file with visible text wins. A missing one reads as empty, fails the test and
        // lets the next source be tried, then the next disk.
        for (const char* file : {"/device/serial", "/serial"}) {
            std::string serial = ReportedText(ReadSmallFile(folder + file));
            if (HoldsMoreThanBlanks(serial))
                return serial;
        }
        // SCSI and SATA disks: the unit serial number page, after its 4-byte head.
        std::string page = ReadSmallFile(folder + "/device/vpd_pg80");
        // A page holding only its head has no serial number, and the check also keeps substr
        // within the text.
        if (page.size() > 4) {
            std::string serial = ReportedText(page.substr(4));
            if (HoldsMoreThanBlanks(serial))
                return serial;
        }
    }
    return std::string();
}

Guid NewGuidValue() {
    unsigned char bytes[16] = {};
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // One call may deliver fewer bytes than asked for, so each further call fills what
        // remains.
        ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
    }
    // Only the upper half of the byte is replaced: 0xAB becomes 0x4B, so the third group of the
    // text starts with 4. The next line fixes two bits, so the fourth group starts with 8, 9, A or
    // B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    Guid guid;
    // The first byte is the most significant, whatever the machine's byte order: 12 34 56 78 gives
    // 0x12345678, so the printed text shows the bytes in sequence.
    guid.data1 =
        (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    guid.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::copy(bytes + 8, bytes + 16, guid.data4);
    return guid;
}

std::string NewGuid() {
    Guid g = NewGuidValue();
    // The text takes 38 characters and its end mark, which fits in 40.
    char text[40];
    snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2,
             g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
             g.data4[7]);
    return text;
}

}  // namespace plat
