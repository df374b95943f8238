#pragma once
// KoVersionRepairInfo: what one version file list (GameInfo.ini, enciphered or plain) says: the
// version text and one RepairFileRecord per listed file. Readers decipher a copy under
// GetUnCyptTempPath() and never change the list itself, so only one read may run at a time in the
// process (the procedure worker). Single-threaded; a fresh object for every read.
#include <cstdint>
#include <string>
#include <vector>

struct RepairFileRecord {
    std::string path;  // relative to the listed folder, backslashes
    int64_t size = 0;  // 64-bit: game packages and files pass 2 GiB
    std::string md5;   // upper-case hex
    std::string crc;   // upper-case hex, KoChecksum_CRC byte order
    int flag = 0;

    bool operator==(const RepairFileRecord&) const = default;
};

class KoVersionRepairInfo {
public:
    // More File entries than this are not read: a list cannot make the reader loop without end.
    static constexpr int kMaxFileCount = 1000000;

    KoVersionRepairInfo() = default;
    virtual ~KoVersionRepairInfo();

    // Version and records. False only when the list cannot be copied or deciphered.
    bool InputVerRepairInfoFile(std::string path);
    // The version text alone.
    bool InputVersionOnly(std::string path);
    void Clear();

    std::string m_strVersion;
    std::vector<RepairFileRecord> m_vecRecords;
    int m_nFileCount = 0;  // the count the list declares, whatever it holds

private:
    bool MakePlainCopy(const std::string& path, const std::string& copy);
};
