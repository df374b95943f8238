#pragma once
// The download patterns that the runs share: a file from the first of three sources that delivers
// it, and a file that must arrive with a listed MD5 within three attempts. They run on the
// procedure worker, through the manager's download operation.
#include <string>

#include "Procedure/DownloadLimit.h"

class ProcedureBase;

// Tries the three addresses in order; true at the first download that succeeds. A transfer past
// `maxBytes` fails.
bool DownloadFromAny(ProcedureBase& procedure, const std::string (&urls)[3], const std::string& localPath,
                     int64_t maxBytes = kUnknownSizeDownloadLimit);

// Up to three attempts, each a DownloadFromAny of at most `expectedSize` bytes followed by an MD5
// comparison with `md5` (upper-case text, compared byte for byte). `logDownloadFailure` logs an attempt in
// which no source delivered; an MD5 mismatch is always logged. True when the file lies at the local path with
// that MD5.
bool FetchWithMd5(ProcedureBase& procedure, const std::string (&urls)[3], const std::string& localPath,
                  const std::string& md5, int64_t expectedSize, bool logDownloadFailure);

// The upper-case MD5 text of a file, empty when it cannot be read.
std::string FileMd5(const std::string& path);
