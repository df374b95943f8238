#include "engine/core/PatchInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "engine/core/CryptFile.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/ProfileNames.h"
#include "engine/core/TextConvert.h"
#include "platform/base/Profile.h"
#include "platform/base/Text.h"

namespace {

constexpr uint32_t kValueBufferSize = 520;

// One section of the description read through the platform's profile functions. The key names
// are listed once, so a declared count far beyond the lines present costs no file reads.
class ProfileSection {
public:
    ProfileSection(std::string section, const std::string& path) : section_(std::move(section)), path_(path) {
        for (const std::string& name : ReadProfileNames(section_.c_str(), path_)) {
            keys_.insert(plat::ToLowerAscii(name));
        }
    }

    // The value cut to 519 characters, or "" when the key is missing.
    std::string Value(const std::string& key) const {
        if (keys_.count(plat::ToLowerAscii(key)) == 0) {
            return std::string();
        }
        char value[kValueBufferSize] = {};
        plat::GetPrivateProfileString(section_.c_str(), key.c_str(), "", value, kValueBufferSize,
                                      path_.c_str());
        return value;
    }

private:
    std::string section_;
    const std::string& path_;
    std::unordered_set<std::string> keys_;
};

// The comma-separated pieces of a line, empty ones dropped; a missing piece reads as empty.
struct Pieces {
    explicit Pieces(const std::string& line) { SplitByComma(parts, line.c_str()); }
    std::string Text(size_t index) const { return index < parts.size() ? parts[index] : std::string(); }
    int Number(size_t index) const { return ParseLeadingInt(Text(index)); }
    int64_t Number64(size_t index) const { return ParseLeadingInt64(Text(index)); }
    std::vector<std::string> parts;
};

PatchPackageRecord ParsePackageLine(const std::string& line) {
    const Pieces pieces(line);
    PatchPackageRecord record;
    record.name = pieces.Text(0);
    record.fileCount = pieces.Number(1);
    record.size = pieces.Number64(2);
    record.md5 = pieces.Text(3);
    return record;
}

PatchFileRecord ParseFileLine(const std::string& line) {
    const Pieces pieces(line);
    return PatchFileRecord{pieces.Text(0), pieces.Number(1), pieces.Number(2), pieces.Text(3),
                           pieces.Text(4)};
}

}  // namespace

KoPatchInfo::~KoPatchInfo() {
    m_packages.clear();
}

int KoPatchInfo::InputPatchInfoFile(std::string path) {
    return Read(path, true);
}

int KoPatchInfo::InputPackageList(std::string path) {
    return Read(path, false);
}

int KoPatchInfo::Read(const std::string& path, bool withFiles) {
    if (path.empty()) {
        return kEmptyPath;
    }
    uint8_t keyTable[kCryptKeySize];
    BuildCryptKeyTable(keyTable);
    // Readers log nothing of their own: the callers report an unreadable description.
    if (!DecodeCryptFile(keyTable, path)) {
        return kUnreadable;
    }
    const ProfileSection versions("PatchVersion", path);
    m_versionOld = versions.Value("VersionOld");
    m_versionNew = versions.Value("VersionNew");

    const int declaredPackages =
        static_cast<int>(plat::GetPrivateProfileInt("Packages", "PackageNum", 0, path.c_str()));
    const int packageCount = std::min(declaredPackages, kMaxPackages);
    const ProfileSection packageLines("Packages", path);
    for (int i = 0; i < packageCount; ++i) {
        m_packages.push_back(ParsePackageLine(packageLines.Value("Package" + std::to_string(i))));
    }
    if (!withFiles) {
        return kReadOk;
    }
    int fileBudget = kMaxFileLines;
    for (size_t k = 0; k < m_packages.size() && fileBudget > 0; ++k) {
        PatchPackageRecord& package = m_packages[k];
        const int fileCount = std::min(package.fileCount, fileBudget);
        if (fileCount <= 0) {
            continue;
        }
        // Every declared line is a record, an absent one an empty record: counts and messages
        // follow the declared count.
        const ProfileSection fileLines("Package" + std::to_string(k), path);
        package.files.reserve(static_cast<size_t>(fileCount));
        for (int j = 0; j < fileCount; ++j) {
            package.files.push_back(ParseFileLine(fileLines.Value("File" + std::to_string(j))));
        }
        fileBudget -= fileCount;
    }
    return kReadOk;
}
