/*
 * Works through a package description twice: the first pass validates the lines and announces the
 * summed size and the count, the second makes each package present and reports progress. Both
 * passes parse their lines from the same in-memory index, so they see the same text. Nothing is
 * fetched until the whole first pass has succeeded. The caller's PackagePass chooses the messages
 * and the failure results.
 */
#include "Procedure/PackageFetch.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Procedure/ProcedureBase.h"
#include "Procedure/ProcedureFetch.h"
#include "Procedure/ServerNames.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "platform/base/Profile.h"

namespace {

// The longest finite double takes 309 digits before the point and six after it, which fits the
// buffer.
std::string FormatDouble(double value) {
    char text[512] = {};
    std::snprintf(text, sizeof(text), "%lf", value);
    return text;
}

// The receiver gets a pointer into `text`, valid only during the send; it must copy what it wants
// to keep.
void SendText(ProcedureBase& procedure, plat::UINT message, const std::string& text) {
    procedure.SendToMain(message, 0, reinterpret_cast<plat::LPARAM>(text.c_str()));
}

}  // namespace

bool ReadPackageLine(const plat::ProfileIndex& description, int index, PackageLine& line) {
    char key[32] = {};
    std::snprintf(key, sizeof(key), "Package%d", index);
    const std::string value = description.Text("Packages", key, "", kProfileValueSize);
    if (value.empty()) {
        WriteLog("FILE=%s,LINE=%d ,GetPrivateProfileString", __FILE__, __LINE__);
        return false;
    }
    std::vector<std::string> parts;
    // For "a.pak,3,1048576,0F" the name is "a.pak", the size 1048576 and the MD5 "0F"; the second
    // part is skipped.
    if (SplitByComma(parts, value.c_str()) < 4) {
        WriteLog("FILE=%s,LINE=%d ,vTemp.size()", __FILE__, __LINE__);
        return false;
    }
    line.name = parts[0];
    // Packages of several gigabytes: the size is read as a 64-bit count.
    line.size = std::strtoll(parts[2].c_str(), nullptr, 10);
    line.md5 = parts[3];
    return true;
}

int FetchPackages(ProcedureBase& procedure, const std::string& descriptionPath, const std::string& folder,
                  const std::string (&urlPrefixes)[3], const PackagePass& pass) {
    // Read once: both passes look their lines up in it.
    const plat::ProfileIndex description = plat::ProfileIndex::Read(descriptionPath);
    // When packages are not required, a count of 0 skips both loops, still sends the totals and
    // returns success.
    const int packageCount = static_cast<int>(description.Int("Packages", "PackageNum", 0));
    if (pass.requirePackages && packageCount <= 0) {
        WriteLog("FILE=%s,LINE=%d ,PackageNum <= 0", __FILE__, __LINE__);
        return pass.sizePassFailure;
    }

    double total = 0;
    for (int i = 0; i < packageCount; ++i) {
        PackageLine line;
        if (!ReadPackageLine(description, i, line)) {
            return pass.sizePassFailure;
        }
        // The name becomes a file of the package folder: it must be a plain file name.
        if (!IsPlainFileName(line.name)) {
            WriteLog("FILE=%s,LINE=%d ,package name outside the folder: %s", __FILE__, __LINE__,
                     line.name.c_str());
            return pass.sizePassFailure;
        }
        total += static_cast<double>(line.size);
    }
    SendText(procedure, pass.totalMessage, FormatDouble(total));
    procedure.SendToMain(pass.countMessage, 0, packageCount);

    double done = 0;
    for (int i = 0; i < packageCount; ++i) {
        PackageLine line;
        if (!ReadPackageLine(description, i, line) || !IsPlainFileName(line.name)) {
            return pass.downloadPassFailure;
        }
        const std::string localPath = folder + "\\" + line.name;
        // Packages left by an earlier run are kept here, so an interrupted run fetches just what
        // is absent or differs.
        const bool present = FileExist(localPath) && FileMd5(localPath) == line.md5;
        if (!present) {
            if (pass.timerMessage != 0) {
                procedure.SendToMain(pass.timerMessage, 0, 0);
            }
            std::string urls[3];
            for (int source = 0; source < 3; ++source) {
                urls[source] = urlPrefixes[source] + line.name;
            }
            // The listed size is also the byte limit of the transfer, so a line with too small a
            // size makes its package fail.
            if (!FetchWithMd5(procedure, urls, localPath, line.md5, line.size, true)) {
                WriteLog("FILE =%s, Line =%d,PRO_GAME_PATCH_DOWNLOAD_ERROR  ", __FILE__, __LINE__);
                return pass.downloadFailure;
            }
        }
        // Packages already present count too, so the progress ends at the total: sizes 100 and 50
        // announce 150, then report 100 and 150.
        done += static_cast<double>(line.size);
        SendText(procedure, pass.bytesMessage, FormatDouble(done));
        procedure.SendToMain(pass.indexMessage, 0, i + 1);
    }
    return 0;
}
