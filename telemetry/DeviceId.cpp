#include "telemetry/DeviceId.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/core/KoChecksum_SHA1.h"
#include "engine/core/TextConvert.h"
#include "platform/base/Device.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "telemetry/DeviceIdCreationLock.h"
#include "telemetry/DiskSerial.h"
#include "telemetry/MacAddress.h"
#include "telemetry/RegValueText.h"

namespace {

constexpr const wchar_t* kDeviceIdPrefix = L"DARAZOD";
constexpr size_t kGuidTextLength = 36;

// Serialises creation inside the process and keeps an id that could not be stored.
struct CreationState {
    std::mutex lock;
    std::wstring unstoredId;
};

CreationState& Creation() {
    static CreationState* state = new CreationState;  // used by detached telemetry threads
    return *state;
}

std::wstring ReadStoredDeviceId() {
    std::wstring id;
    RegReadValueText(kDeviceIdValueName, kGameRegistryKey, id);
    return id;
}

// Another thread or process may have stored an id while this one waited for the locks.
std::wstring CreateDeviceIdSerialised() {
    CreationState& state = Creation();
    std::lock_guard<std::mutex> guard(state.lock);
    DeviceIdCreationLock processLock;
    std::wstring id = ReadStoredDeviceId();
    if (!id.empty())
        return id;
    id = state.unstoredId.empty() ? NewDeviceId() : state.unstoredId;
    if (RegWriteValueText(kDeviceIdValueName, id, plat::kRegBinary, kGameRegistryKey)) {
        state.unstoredId.clear();
    } else {
        state.unstoredId = id;
    }
    return id;
}

}  // namespace

std::wstring GetDeviceId() {
    std::wstring id = ReadStoredDeviceId();
    if (!id.empty())
        return id;
    return CreateDeviceIdSerialised();
}

std::wstring NewDeviceId() {
    std::wstring hardwareId = GetHardwareId();
    std::wstring guid = NewGuidText();
    return kDeviceIdPrefix + std::wstring(1, kDeviceIdSeparator) + hardwareId + kDeviceIdSeparator + guid;
}

std::wstring GetHardwareId() {
    std::string mac;
    GetMacAddressText(mac);
    std::string serial;
    GetDiskSerialText(serial);
    // The joined text goes to wide text and back, as the hardware text always has: a byte that is
    // not UTF-8 counts as U+FFFD, and the text ends at a zero byte.
    std::unique_ptr<wchar_t[]> wide(Utf8ToWide((mac + serial).c_str()));
    std::unique_ptr<char[]> hardwareText(WideToUtf8(wide.get()));
    std::string hex;
    if (!KoChecksum_SHA1::GetInstance()->MakeStringHex(hardwareText.get(), &hex))
        return L"";
    return plat::Utf8ToWide(hex);
}

std::wstring NewGuidText() {
    plat::Guid guid = plat::NewGuidValue();
    char text[kGuidTextLength + 1] = {};
    int length =
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.data1,
                      guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                      guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return length == static_cast<int>(kGuidTextLength) ? plat::Utf8ToWide(text) : L"";
}

std::wstring GetGclidText() {
    std::wstring campaignId;
    RegReadValueText(kCampaignIdValueName, kGameRegistryKey, campaignId);
    if (campaignId.empty())
        return L"";
    return L"gclid" + std::wstring(1, kDeviceIdSeparator) + campaignId;
}
