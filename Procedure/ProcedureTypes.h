#pragma once
// Procedure ids and the integer results of the procedures' runs. The ids appear in the download
// log and are the user value of every download; the result values are turned into result messages
// by the procedure manager's tables. None of these values may be renumbered.

// Procedure ids: keys of the manager's map, `ProcedureBase::GetType` and the download user value.
// There is no procedure 4.
enum ProcedureType : int {
    PROC_SELF_PATCH = 1,
    PROC_GAME_REPAIR = 2,
    PROC_GAME_PATCH = 3,
    PROC_GAME_INSTALL = 5,
};

// Result of the file-list run of the self patch and the game repair.
enum RepairResult : int {
    REPAIR_ERR_DOWN_VERSION = 6,       // version file from none of the three sources
    REPAIR_ERR_READ_VERSION = 7,       // version file unreadable, or 64 bytes or more
    REPAIR_ERR_DOWN_GAMEINFO = 8,      // file list from none of the three sources
    REPAIR_ERR_CMP_GAMEINFO = 9,       // file list unreadable (or naming a path outside its root)
    REPAIR_ERR_CREATE_DIR = 10,        // download folder could not be made
    REPAIR_ERR_DOWN_FILE = 11,         // a file not fetched with its MD5 in three attempts
    REPAIR_ERR_REPLACE_FILE = 12,      // a fetched file could not be copied into place
    REPAIR_ERR_REPLACE_GAMEINFO = 13,  // the fetched list could not be put over the local one
    REPAIR_NO_NEED = 14,               // every listed file was correct
    REPAIR_DONE = 15,                  // at least one file was fetched
};

// Result of the game patch run.
enum PatchResult : int {
    PATCH_ERR_CHECK_GAMEINFO = 8,     // local version unreadable
    PATCH_ERR_CREATE_DIR = 9,         // work or step folder could not be made
    PATCH_ERR_DOWNLOAD = 10,          // patch history or a package not fetched
    PATCH_ERR_PARSE_PATCH_LIST = 11,  // patch history unusable
    PATCH_ERR_CLIENT_VERSION = 12,    // no step from the local version, which is not the newest
    PATCH_ERR_GAME_RUNNING = 13,      // the game runs and was not ended
    PATCH_ERR_PATCH_INFO = 14,        // a step's description missing, wrong or unreadable
    PATCH_ERR_APPLY = 15,             // the patch engine failed
    PATCH_NO_NEED = 16,               // the local version is the newest
    PATCH_DONE = 17,                  // every step was applied
};

// Result of the game install run.
enum InstallResult : int {
    INSTALL_DONE = 1,
    INSTALL_ERR_DOWN_VERSION = 2,  // version file from none of the three addresses
    INSTALL_ERR_READ_VERSION = 3,  // version file unreadable, 64 bytes or more, or unusable
    INSTALL_ERR_CREATE_DIR = 4,    // local install page folder could not be made
    INSTALL_ERR_DOWN_INFO = 5,     // install description from none of the three addresses
    INSTALL_ERR_PACKAGE_SIZE = 6,  // a package line unusable while sizes were summed
    INSTALL_ERR_PACKAGE_INFO = 7,  // a package line unusable while packages were fetched
    INSTALL_ERR_DOWN_PACKAGE = 8,  // a package not fetched with its MD5 in three attempts
    INSTALL_ERR_UNPACK = 9,        // the patch engine failed to unpack
};
