/*
 * Maps a result code to the spelling of its enumerator through one switch; the returned string
 * literals need no freeing and stay valid for the whole run.
 */
#include "engine/patch/PatchUserResult.h"

const char* PatchUserResultName(int result) {
    switch (result) {
        case KP_USER_SUCCESS:
            return "KP_USER_SUCCESS";
        case KP_USER_VERSION_MISMATCH:
            return "KP_USER_VERSION_MISMATCH";
        case KP_USER_FILE_ERROR:
            return "KP_USER_FILE_ERROR";
        case KP_USER_MOVE_ERROR:
            return "KP_USER_MOVE_ERROR";
        case KP_USER_INFO_ERROR:
            return "KP_USER_INFO_ERROR";
        case KP_USER_NO_GAMEINFO:
            return "KP_USER_NO_GAMEINFO";
        case KP_USER_MD5_MAKE_ERROR:
            return "KP_USER_MD5_MAKE_ERROR";
        case KP_USER_MD5_MISMATCH:
            return "KP_USER_MD5_MISMATCH";
        case KP_USER_UNZIP_ERROR:
            return "KP_USER_UNZIP_ERROR";
        case KP_USER_ANALYSIS_ERROR:
            return "KP_USER_ANALYSIS_ERROR";
        // The parameter is a plain int, so a value outside the enum, such as -1 or 10, ends here
        // and still gives printable text.
        default:
            return "KP_USER_UNKNOWN";
    }
}
