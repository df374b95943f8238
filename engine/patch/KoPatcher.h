#pragma once
// The diff patcher interface: makes and applies binary diffs between an old and a new file.
// Implementations keep no state; callers run one operation at a time.
#include <string>

enum KoPatchType : int { KPT_XDELTA = 2 };

class KoPatcher {
public:
    virtual ~KoPatcher() = default;
    virtual int GetType() = 0;
    // Writes the diff of `newFile` against `oldFile` to `output`: 0 done; 3 an empty path,
    // 2 the diff program failed, 4 the output could not be opened, 7 it could not be read or written.
    virtual int MakePatch(const std::string& oldFile, const std::string& newFile,
                          const std::string& output) = 0;
    // Rebuilds the new file from `oldFile` and a bare diff (without the diff tag) into `output`,
    // replacing it: 0 done, 2 on failure.
    virtual int ApplyPatch(const std::string& oldFile, const std::string& diff,
                           const std::string& output) = 0;
};
