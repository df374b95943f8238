#include "engine/core/VersionRepairInfo.h"

#include <algorithm>

#include "engine/core/CryptFile.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/IniFile.h"
#include "engine/core/TextConvert.h"
#include "platform/base/Files.h"
#include "platform/base/Profile.h"

namespace {

constexpr size_t kVersionBufferSize = 260;

// The highest index n of a key "File<n>" in [FileList], plus one; entries beyond it are absent
// and would be skipped anyway.
int PresentFileKeyCount(const IniFile& ini) {
    int count = 0;
    for (const auto& section : ini.Sections()) {
        if (section->name != "FileList") {
            continue;
        }
        for (const IniItem& item : section->items) {
            const std::string& key = item.key;
            if (key.size() <= 4 || key.size() > 13 || key.compare(0, 4, "File") != 0 ||
                key.find_first_not_of("0123456789", 4) != std::string::npos ||
                (key.size() > 5 && key[4] == '0')) {
                continue;
            }
            count = std::max(count, std::stoi(key.substr(4)) + 1);
        }
        break;  // lookups see the first section of the name only
    }
    return count;
}

}  // namespace

KoVersionRepairInfo::~KoVersionRepairInfo() {
    Clear();
}

void KoVersionRepairInfo::Clear() {
    m_vecRecords.clear();
    m_strVersion.clear();
    m_nFileCount = 0;
}

// Copies the list over the temporary copy and deciphers the copy there; on failure no copy stays.
bool KoVersionRepairInfo::MakePlainCopy(const std::string& path, const std::string& copy) {
    if (!CopyFileForce(path, copy)) {
        return false;
    }
    uint8_t keyTable[kCryptKeySize];
    BuildCryptKeyTable(keyTable);
    if (!DecodeCryptFile(keyTable, copy)) {
        plat::DeleteFile(copy);
        return false;
    }
    return true;
}

bool KoVersionRepairInfo::InputVerRepairInfoFile(std::string path) {
    const std::string copy = GetUnCyptTempPath();
    if (!MakePlainCopy(path, copy)) {
        return false;
    }
    IniFile ini;
    ini.SetCommentPrefix("#");
    ini.Load(copy);  // what was read before a failing line is used

    std::string comment;
    ini.GetValue("Version", "Version", m_strVersion, comment);
    ini.GetIntValue("FileList", "FileCount", m_nFileCount);
    const int count = std::min({m_nFileCount, kMaxFileCount, PresentFileKeyCount(ini)});
    std::vector<std::string> parts;
    for (int i = 0; i < count; ++i) {
        std::string value;
        ini.GetValue("FileList", "File" + std::to_string(i), value, comment);
        if (SplitByComma(parts, value.c_str()) != 5) {
            continue;
        }
        m_vecRecords.push_back(RepairFileRecord{parts[0], ParseLeadingInt64(parts[3]), parts[1], parts[2],
                                                ParseLeadingInt(parts[4])});
    }
    plat::DeleteFile(copy);
    return true;
}

bool KoVersionRepairInfo::InputVersionOnly(std::string path) {
    const std::string copy = GetUnCyptTempPath();
    if (!MakePlainCopy(path, copy)) {
        return false;
    }
    char version[kVersionBufferSize] = {};
    plat::GetPrivateProfileString("Version", "Version", "", version, sizeof(version), copy.c_str());
    m_strVersion = version;
    plat::DeleteFile(copy);
    return true;
}
