/*
 * Layers two retries: DownloadFromAny walks the sources within one attempt, and FetchWithMd5
 * repeats that walk until the stored file has the listed MD5. One fetch can therefore make up to
 * nine downloads, three sources in each of three attempts.
 */
#include "Procedure/ProcedureFetch.h"

#include <algorithm>

#include "Procedure/ProcedureBase.h"
#include "engine/core/KoChecksum_MD5.h"
#include "engine/core/Log.h"

namespace {
constexpr int kAttempts = 3;
}

bool DownloadFromAny(ProcedureBase& procedure, const std::string (&urls)[3], const std::string& localPath,
                     int64_t maxBytes) {
    for (const std::string& url : urls) {
        if (procedure.Download(url, localPath, maxBytes)) {
            return true;
        }
    }
    return false;
}

// Clearing the text on failure keeps a partial digest from reaching the callers.
std::string FileMd5(const std::string& path) {
    std::string hex;
    if (!KoChecksum_MD5::GetInstance()->MakeFileHex(path, &hex)) {
        hex.clear();
    }
    return hex;
}

bool FetchWithMd5(ProcedureBase& procedure, const std::string (&urls)[3], const std::string& localPath,
                  const std::string& md5, int64_t expectedSize, bool logDownloadFailure) {
    // A listed size below 0 cannot be met: nothing but an empty file gets through.
    const int64_t maxBytes = std::max<int64_t>(expectedSize, 0);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!DownloadFromAny(procedure, urls, localPath, maxBytes)) {
            if (logDownloadFailure) {
                WriteLog("FILE=%s,LINE=%d ,DownloadFile", __FILE__, __LINE__);
            }
            // An attempt in which no source delivered is used up like one with a wrong MD5.
            continue;
        }
        const std::string actual = FileMd5(localPath);
        // The empty test stops an unreadable file from matching an empty listed MD5.
        if (!actual.empty() && actual == md5) {
            return true;
        }
        WriteLog("FILE =%s, Line =%d,DownFile Md5 Warning  ", __FILE__, __LINE__);
    }
    return false;
}
