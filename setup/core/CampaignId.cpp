/*
 * Takes the campaign id out of the running installer's file name, percent-encodes it and stores it
 * in the registry; a second, independent thread body sends the install-start event.
 * SaveGclidFromFileName joins the steps and stops before the write when the name holds no id.
 */
#include "setup/core/CampaignId.h"

#include <cstdio>

#include "platform/base/Files.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "setup/core/InstallEvents.h"
#include "telemetry/BiEvent.h"
#include "telemetry/DeviceId.h"
#include "telemetry/RegValueText.h"

namespace {

// The module name is read into a buffer of 260 characters.
constexpr size_t kModuleNameChars = 259;
constexpr size_t kCampaignPart = 4;  // the fifth part

// Bytes from 0x80 up fall outside these ranges, so each byte of a non-ASCII character gets
// escaped.
bool IsPlainCampaignByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '~';
}

}  // namespace

size_t SplitString(const std::wstring& text, const std::wstring& separator,
                   std::vector<std::wstring>& parts) {
    size_t count = 0;
    size_t start = 0;
    // An empty separator would be found at `start` again and again without moving it on, so the
    // loop would never end; the text then counts as one part.
    if (!separator.empty()) {
        for (size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
            if (at > start) {
                parts.push_back(text.substr(start, at - start));
                ++count;
            }
            start = at + separator.size();
        }
    }
    if (start < text.size()) {
        parts.push_back(text.substr(start));
        ++count;
    }
    return count;
}

std::wstring CampaignIdOfFileName(const std::wstring& fileName) {
    std::vector<std::wstring> parts;
    // Empty parts don't count, so "setup.a.b..c.X7.exe" still has six and gives "X7", while
    // "setup.a.b.c.exe" has five and gives nothing. More than five parts also makes the index
    // below valid.
    if (SplitString(fileName.substr(0, kModuleNameChars), L".", parts) <= kCampaignPart + 1) {
        return std::wstring();
    }
    return parts[kCampaignPart];
}

std::wstring EncodeCampaignId(const std::wstring& campaignId) {
    std::wstring encoded;
    // The unsigned type keeps the escape at two digits: "é" is C3 A9 and becomes "%C3%A9". '%' is
    // escaped too, as "%25".
    for (unsigned char c : plat::WideToUtf8(campaignId)) {
        if (IsPlainCampaignByte(c)) {
            encoded.push_back(static_cast<wchar_t>(c));
            continue;
        }
        wchar_t escape[4] = {};
        std::swprintf(escape, 4, L"%%%02X", c);
        encoded += escape;
    }
    return encoded;
}

void SaveGclidFromFileName(const std::wstring& fileName) {
    const std::wstring campaignId = CampaignIdOfFileName(fileName);
    if (campaignId.empty()) {
        return;
    }
    RegWriteValueText(kCampaignIdValueName, EncodeCampaignId(campaignId), plat::kRegSz, kGameRegistryKey);
}

// The 1 is fixed and doesn't tell whether an id was found or stored.
uint32_t SaveGclidThreadProc() {
    SaveGclidFromFileName(plat::Utf8ToWide(plat::FileNameOf(plat::GetModulePath())));
    return 1;
}

uint32_t SendInstallStartThreadProc() {
    SendBiEvent(kInstallStartEvent, L"");
    return 1;
}
