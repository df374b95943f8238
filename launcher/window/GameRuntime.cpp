/*
 * Looks up what the start button needs to know, in the registry and in an INI file, and runs the
 * runtime installer when asked. A failed lookup does not stop the game start but becomes an
 * ordinary answer: runtime not found, no Direct3D 12, or flag 0. Nothing is kept between calls, so
 * each one reads the current state.
 */
#include "launcher/window/GameRuntime.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Profile.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"

namespace {

constexpr const wchar_t* kRuntimeName = L"Microsoft Visual C++ 2013 Redistributable (x64)";
constexpr uint32_t kDisplayNameBytes = 1024;
constexpr uint32_t kValueBytes = 256;
constexpr uint32_t kRedistWaitMilliseconds = 120000;

// A REG_SZ value's bytes as text, up to its first NUL.
std::wstring WideValueText(const std::vector<char>& bytes, uint32_t size) {
    std::wstring text = plat::Utf16LeToWide(std::string_view(bytes.data(), size));
    const size_t end = text.find(L'\0');
    return end == std::wstring::npos ? text : text.substr(0, end);
}

}  // namespace

bool IsVcRuntimeInstalled() {
    plat::RegKeyPtr uninstall;
    if (plat::RegOpenKey(plat::Hive::LocalMachine, kUninstallKey32, 0, uninstall) != 0) {
        return false;
    }
    std::wstring name;
    for (uint32_t index = 0; uninstall->EnumKey(index, name) == 0; ++index) {
        // Other sub-keys are passed over without being opened.
        if (name.empty() || name[0] != L'{') {
            continue;
        }
        plat::RegKeyPtr entry;
        std::wstring keyPath = kUninstallKey32;
        // The constant ends in a backslash today, so nothing is added; the check keeps the joined
        // path right if that changes.
        if (keyPath.back() != L'\\') {
            keyPath += L'\\';
        }
        if (plat::RegOpenKey(plat::Hive::LocalMachine, keyPath + name, 0, entry) != 0) {
            continue;
        }
        std::vector<char> bytes(kDisplayNameBytes, '\0');
        uint32_t type = 0;
        // Holds the buffer's room on the way in and the value's length on the way out, so it is
        // set afresh for each entry. An entry whose name cannot be read is skipped, not taken as
        // the end of the list.
        uint32_t size = kDisplayNameBytes;
        if (entry->QueryValue(L"DisplayName", &type, bytes.data(), &size) != 0) {
            continue;
        }
        // Searches within the name instead of comparing it whole, so an entry with a version
        // number after the runtime's name still counts.
        if (WideValueText(bytes, size).find(kRuntimeName) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

void RunVcRedist() {
    std::unique_ptr<plat::Process> installer = plat::CreateProcess("vcredist.exe", plat::GetCurrentFolder());
    if (installer != nullptr) {
        // The wait is bounded so that an installer left open cannot hold up the game start for
        // good; the start goes on afterwards either way.
        installer->Wait(kRedistWaitMilliseconds);
    }
}

bool WantsD3D12() {
    // Both stay empty when their value cannot be read, and so count as not set. Comparing text
    // works whether the value is stored as binary text or as a number.
    std::wstring dlss;
    std::wstring rayTracing;
    ReadRegistryValueText(L"UserSettingType_DLSS_h2296658573", kGameSettingsKey, dlss);
    ReadRegistryValueText(L"UserSettingType_RayTracing_h205829675", kGameSettingsKey, rayTracing);
    return dlss == L"19" || rayTracing == L"19";
}

int ReadRegistryValueText(const std::wstring& valueName, const std::wstring& keyPath, std::wstring& text) {
    plat::RegKeyPtr key;
    if (plat::RegOpenKey(plat::Hive::CurrentUser, keyPath, 0, key) != 0) {
        return -1;
    }
    std::vector<char> bytes(kValueBytes, '\0');
    uint32_t type = 0;
    uint32_t size = kValueBytes;
    if (key->QueryValue(valueName, &type, bytes.data(), &size) != 0) {
        return -1;
    }
    if (type == plat::kRegBinary) {
        // Binary data need not end in a zero byte, so the search for one stops at the value's
        // size. The bytes 31 39 00 (hex) give "19".
        text = plat::Utf8ToWide(std::string(bytes.data(), strnlen(bytes.data(), size)));
    } else if (type == plat::kRegDword) {
        // Copied out because a char buffer may not be read as an int directly. The number is
        // signed: FFFFFFFF (hex) gives "-1".
        int32_t number = 0;
        std::memcpy(&number, bytes.data(), sizeof(number));
        text = std::to_wstring(number);
    } else {
        text = WideValueText(bytes, size);
    }
    return static_cast<int>(type);
}

std::string TempCacheFilePath() {
    const std::string folder = plat::GetTempFolder();
    // The name is appended directly, so the folder has to end with its separator.
    return folder.empty() ? std::string() : folder + "wqTempCacheFile";
}

int ReadTempCacheFlag(const char* section, const char* key) {
    const std::string path = TempCacheFilePath();
    // A missing folder, file or key reads as 0, the same as a question never declined, so
    // StartGame asks again.
    return path.empty() ? 0 : ReadIniInt(path, section, key);
}

bool WriteTempCacheFlag(const char* section, const char* key, int value) {
    const std::string path = TempCacheFilePath();
    if (path.empty()) {
        // Never beside the program: only the private temporary folder holds the flag.
        WriteLog("FILE=%s,LINE=%d ,no private temporary folder: wqTempCacheFile not written", __FILE__,
                 __LINE__);
        return false;
    }
    return WriteIniInt(value, path, section, key);
}

int ReadIniInt(const std::string& file, const char* section, const char* key) {
    return static_cast<int>(plat::GetPrivateProfileInt(section, key, 0, file.c_str()));
}

bool WriteIniInt(int value, const std::string& file, const char* section, const char* key) {
    const std::string text = std::to_string(value);
    return plat::WritePrivateProfileString(section, key, text.c_str(), file.c_str());
}
