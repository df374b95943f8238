#pragma once
// The package passes that the game patch and the game install share: a size pass over the
// description's [Packages] lines, then a download pass that keeps every package already present
// with its MD5 and fetches the others with an MD5 check. Runs on the procedure worker.
#include <cstdint>
#include <string>

#include "platform/base/ProfileIndex.h"
#include "platform/ui/Messages.h"

class ProcedureBase;

// One "Package%d" line: name, file count (not used here), size in bytes, MD5.
struct PackageLine {
    std::string name;
    int64_t size = 0;
    std::string md5;
};

// The messages each run sends, and the result each failure gives.
struct PackagePass {
    plat::UINT totalMessage;  // lParam: "%lf" text of the summed sizes
    plat::UINT countMessage;  // lParam: PackageNum
    plat::UINT bytesMessage;  // lParam: "%lf" text of the finished sizes
    plat::UINT indexMessage;  // lParam: 1-based index
    plat::UINT timerMessage;  // before fetching a package not present; 0 for none
    int sizePassFailure;      // a line missing, short or naming a file outside the folder
    int downloadPassFailure;  // a line missing or short while fetching
    int downloadFailure;      // a package not fetched with its MD5 in three attempts
    bool requirePackages;     // a description without packages is a failure of the size pass
};

// A value as the profile functions read it into a buffer of this size (the longest is cut).
inline constexpr uint32_t kProfileValueSize = 260;

// Reads line `index` of the plain description (read once into an index); logs and returns false when it is
// missing, empty or has fewer than four parts.
bool ReadPackageLine(const plat::ProfileIndex& description, int index, PackageLine& line);

// Both passes. `urlPrefixes` are the three source folders, each ending with a backslash; packages
// are stored in `folder`. Returns 0 when every package lies in the folder with its MD5, else the
// failure result of `pass`.
int FetchPackages(ProcedureBase& procedure, const std::string& descriptionPath, const std::string& folder,
                  const std::string (&urlPrefixes)[3], const PackagePass& pass);
