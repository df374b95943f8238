/*
 * Turns raw serial data into text that can go into a device id. The platform's serial is cut,
 * trimmed and then accepted or refused by its first character. Two further decoders take the other
 * sources of a serial, an identify block and a hexadecimal text, and work independently of that
 * path.
 */
#include "telemetry/DiskSerial.h"

#include "platform/base/Device.h"

namespace {

bool IsAsciiAlphaNumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

}  // namespace

bool IsSerialCharAlphaNumeric(char c) {
    // Plain char may be signed, and a byte such as 0xC5 would then be negative and pass the ASCII
    // test below.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
        return IsAsciiAlphaNumeric(byte);
    // Widened as signed, byte b becomes U+FF00 + b: halfwidth katakana (0x80-0x9F) and the
    // assigned halfwidth hangul letters are letters; the rest are symbols or unassigned.
    return byte <= 0xBE || (byte >= 0xC2 && byte <= 0xC7) || (byte >= 0xCA && byte <= 0xCF) ||
           (byte >= 0xD2 && byte <= 0xD7) || (byte >= 0xDA && byte <= 0xDC);
}

void TrimSerialText(std::string& text) {
    size_t start = 0;
    size_t end = text.size();
    // "  AB1. " loses its last two characters in the first round, then its two leading blanks one
    // per round, and ends as "AB1". In a text of symbols alone `end` falls to `start`, which gives
    // an empty result.
    while (start < end && !IsSerialCharAlphaNumeric(text[start])) {
        while (end > start && !IsSerialCharAlphaNumeric(text[end - 1]))
            --end;
        if (start < end)
            ++start;
    }
    text = text.substr(start, end - start);
}

size_t GetDiskSerialText(std::string& serial) {
    serial = plat::GetDiskSerial();
    if (serial.size() > kSerialTextLimit)
        serial.resize(kSerialTextLimit);
    TrimSerialText(serial);
    if (serial.empty() || !IsSerialCharAlphaNumeric(serial[0]))
        return 0;
    return serial.size();
}

std::string IdentifySerialText(const std::array<uint16_t, 256>& identifyBlock) {
    std::string serial;
    for (size_t word = 10; word < 20; ++word) {
        for (char c :
             {static_cast<char>(identifyBlock[word] >> 8), static_cast<char>(identifyBlock[word] & 0xFF)}) {
            if (c != 0 && c != ' ')
                serial += c;
        }
    }
    return serial;
}

void DecodeHexSerial(std::string_view text, std::string& output) {
    auto at = [&](size_t i) { return i < text.size() ? text[i] : '0'; };
    auto byteAt = [&](size_t i) { return HexDigitValue(at(i)) * 16 + HexDigitValue(at(i + 1)); };
    for (size_t group = 0; group < text.size(); group += 4) {
        // The second byte of a group comes out first: "3132" gives "21". The short text "41" is
        // read as "4100", whose zero byte is dropped, and gives "A".
        for (int value : {byteAt(group + 2), byteAt(group)}) {
            if (value != 0)
                output += static_cast<char>(value);
        }
    }
}
