#pragma once
// Results of the patch engine (KoPatchUser): the int that CheckPatchFile, UpdatePatchFile and
// InstallGamePage return and the lParam of WM_PATCH_UPDATE_FAILED. Values are fixed: callers
// and the main window compare against them.

enum PatchUserResult : int {
    KP_USER_SUCCESS = 0,           // done
    KP_USER_VERSION_MISMATCH = 1,  // the game's GameInfo.ini version is not the step's VersionOld
    KP_USER_FILE_ERROR = 2,        // description or package missing, work or game file not writable
    KP_USER_MOVE_ERROR = 3,        // a result could not be copied into the game folder
    KP_USER_INFO_ERROR = 4,        // the patch description could not be read
    KP_USER_NO_GAMEINFO = 5,       // the game folder holds no GameInfo.ini
    KP_USER_MD5_MAKE_ERROR = 6,    // a package's MD5 could not be computed
    KP_USER_MD5_MISMATCH = 7,      // a package's MD5 differs from its package line
    KP_USER_UNZIP_ERROR = 8,       // a package could not be unzipped
    KP_USER_ANALYSIS_ERROR = 9,    // GameInfo.ini unreadable, or a listed file failed its analysis
};

// The name of a result for log lines ("KP_USER_MD5_MISMATCH"); "KP_USER_UNKNOWN" for others.
const char* PatchUserResultName(int result);
