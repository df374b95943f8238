/*
 * Obtains a MAC address by writing the platform's adapter list as an ipconfig listing and parsing
 * that listing again. The text layout is therefore a contract between the formatter and the
 * parser: the label and the ": " after it must stay findable. The read limit is applied between
 * the two steps.
 */
#include "telemetry/MacAddress.h"

#include "platform/base/Device.h"
#include "platform/base/Text.h"

namespace {

constexpr std::string_view kPhysicalAddressLabel = "Physical Address";
constexpr std::string_view kLabelValueSeparator = ": ";

// The same label on a Chinese system, in code page 936.
const std::string& ChinesePhysicalAddressLabel() {
    static const std::string label = plat::Utf8ToCp936("物理地址");
    return label;
}

}  // namespace

std::string FormatIpconfigText(const std::vector<std::string>& macAddresses) {
    std::string text = "\r\nWindows IP Configuration\r\n\r\n";
    int adapter = 0;
    for (const std::string& mac : macAddresses) {
        text += "Ethernet adapter Ethernet " + std::to_string(++adapter) + ":\r\n\r\n";
        text += "   Physical Address. . . . . . . . . : " + mac + "\r\n\r\n";
    }
    return text;
}

size_t ParseIpconfigMac(std::string_view ipconfigText, std::string& mac) {
    size_t label = ipconfigText.find(kPhysicalAddressLabel);
    if (label == std::string_view::npos)
        label = ipconfigText.find(ChinesePhysicalAddressLabel());
    if (label == std::string_view::npos)
        return 0;
    // The search starts at the label, so it passes over the dotted leader and stops at the ": "
    // just before the address.
    size_t separator = ipconfigText.find(kLabelValueSeparator, label);
    if (separator == std::string_view::npos)
        return 0;
    mac = std::string(ipconfigText.substr(separator + kLabelValueSeparator.size(), kMacTextLength));
    return mac.size();
}

size_t GetMacFromIpconfig(std::string& mac) {
    std::string text = FormatIpconfigText(plat::GetMacAddresses());
    if (text.size() > kIpconfigReadLimit)
        text.resize(kIpconfigReadLimit);
    return ParseIpconfigMac(text, mac);
}

bool GetMacFromUuid(std::string&) {
    return false;
}

void GetMacAddressText(std::string& mac) {
    mac.clear();
    // A shorter result is not thrown away: GetMacFromUuid leaves `mac` as it is, so the partial
    // text stays.
    if (GetMacFromIpconfig(mac) == kMacTextLength)
        return;
    GetMacFromUuid(mac);
}
