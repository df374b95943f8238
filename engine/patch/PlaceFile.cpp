/*
 * Tries the direct rename first and falls back to copy plus rename; keepSource skips the first
 * attempt because a rename would take the source away.
 */
#include "engine/patch/PlaceFile.h"

#include "engine/core/FileHelpers.h"
#include "platform/base/Files.h"

std::string BesidePath(const std::string& target) {
    return target + ".kopatch_new";
}

bool PlaceFile(const std::string& source, const std::string& target, bool keepSource) {
    if (!keepSource && plat::MoveFile(source, target, true)) {
        return true;
    }
    const std::string beside = BesidePath(target);
    if (CopyFileForce(source, beside) && plat::MoveFile(beside, target, true)) {
        return true;
    }
    plat::DeleteFile(beside);
    return false;
}
