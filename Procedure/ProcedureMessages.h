#pragma once
// Window messages that the procedures and their manager send to the main window. All are sent
// synchronously from the sending thread; a text passed by pointer is a narrow text that belongs
// to the sender and is valid only during the call. Ids are absolute message numbers.
#include "platform/ui/Messages.h"

enum : plat::UINT {
    // File-list repair and self patch progress.
    WM_PROC_REPAIR_SCAN = 0x4904,      // wParam: per cent of the deletion phase (at most 50)
    WM_PROC_REPAIR_LAUNCHED = 0x491C,  // sent by StartGameRepair after the worker started

    // Download progress, from the manager's notification window (window thread).
    WM_PROC_SPEED = 0x4925,       // wParam: bytes per second; lParam: FormatSizeText text
    WM_PROC_FILE_BYTES = 0x4926,  // wParam: bytes received; lParam: size (both 64-bit)

    // Versions (repair, self patch, patch, install): wParam is the version text.
    WM_PROC_NEW_VERSION = 0x4927,
    WM_PROC_CUR_VERSION = 0x4928,

    WM_PROC_REPAIR_FILE_COUNT = 0x4929,  // wParam: records in the fetch list
    WM_PROC_REPAIR_FILE_STEP = 0x492A,   // wParam: 1 taken, 2 download, 3 downloaded, 4 done; lParam: index
    WM_PROC_REPAIR_FILE_NAME = 0x492B,   // wParam: the record's relative path

    // Self-patch worker.
    WM_PROC_SELF_START = 0x492C,
    WM_PROC_SELF_ERR_DOWN_VERSION = 0x492D,
    WM_PROC_SELF_ERR_READ_VERSION = 0x492E,
    WM_PROC_SELF_ERR_DOWN_GAMEINFO = 0x492F,
    WM_PROC_SELF_ERR_CMP_GAMEINFO = 0x4930,
    WM_PROC_SELF_ERR_CREATE_DIR = 0x4931,
    WM_PROC_SELF_ERR_DOWN_FILE = 0x4932,
    WM_PROC_SELF_ERR_REPLACE_FILE = 0x4933,
    WM_PROC_SELF_ERR_REPLACE_GAMEINFO = 0x4934,
    WM_PROC_SELF_NO_NEED = 0x4935,
    WM_PROC_SELF_DONE = 0x4936,

    // Game-patch worker and run.
    WM_PROC_PATCH_START = 0x4937,
    WM_PROC_PATCH_UPDATING = 0x4938,
    WM_PROC_PATCH_DOWNLOAD = 0x4939,
    WM_PROC_PATCH_TOTAL = 0x493A,  // lParam: the step's package sizes, summed, as "%lf" text
    WM_PROC_PATCH_BYTES = 0x493B,  // lParam: sizes of the finished packages as "%lf" text
    WM_PROC_PATCH_COUNT = 0x493C,  // lParam: PackageNum of the step
    WM_PROC_PATCH_INDEX = 0x493D,  // lParam: 1-based index of the finished package
    WM_PROC_PATCH_ERR_CHECK_GAMEINFO = 0x493E,
    WM_PROC_PATCH_ERR_CREATE_DIR = 0x493F,
    WM_PROC_PATCH_ERR_PATCH_FILE = 0x4940,
    WM_PROC_PATCH_ERR_CLIENT_VERSION = 0x4942,
    WM_PROC_PATCH_ERR_GAME_RUNNING = 0x4943,
    WM_PROC_PATCH_ERR_PATCH_INFO = 0x4944,
    WM_PROC_PATCH_ERR_APPLY = 0x4945,
    WM_PROC_PATCH_NO_NEED = 0x4946,
    WM_PROC_PATCH_DONE = 0x4947,

    // Game-repair worker.
    WM_PROC_REPAIR_START = 0x4948,
    WM_PROC_REPAIR_ERR_DOWN_VERSION = 0x4949,
    WM_PROC_REPAIR_ERR_READ_VERSION = 0x494A,
    WM_PROC_REPAIR_ERR_DOWN_GAMEINFO = 0x494B,
    WM_PROC_REPAIR_ERR_CMP_GAMEINFO = 0x494C,
    WM_PROC_REPAIR_ERR_CREATE_DIR = 0x494D,
    WM_PROC_REPAIR_ERR_DOWN_FILE = 0x494E,
    WM_PROC_REPAIR_ERR_REPLACE_FILE = 0x494F,
    WM_PROC_REPAIR_ERR_REPLACE_GAMEINFO = 0x4950,
    WM_PROC_REPAIR_NO_NEED = 0x4951,
    WM_PROC_REPAIR_DONE = 0x4952,

    // Game-install worker and run.
    WM_PROC_INSTALL_START = 0x4953,
    WM_PROC_INSTALL_TOTAL = 0x4954,  // lParam: all package sizes, summed, as "%lf" text
    WM_PROC_INSTALL_COUNT = 0x4955,  // lParam: PackageNum
    WM_PROC_INSTALL_BYTES = 0x4956,  // lParam: sizes of the finished packages as "%lf" text
    WM_PROC_INSTALL_INDEX = 0x4957,  // lParam: 1-based index of the finished package
    WM_PROC_INSTALL_ERR_DOWN_PACKAGE = 0x4958,
    WM_PROC_INSTALL_DONE = 0x495A,
    WM_PROC_INSTALL_ERR_DOWN_VERSION = 0x495B,
    WM_PROC_INSTALL_ERR_READ_VERSION = 0x495C,
    WM_PROC_INSTALL_ERR_CREATE_DIR = 0x495D,
    WM_PROC_INSTALL_ERR_DOWN_INFO = 0x495E,
    WM_PROC_INSTALL_ERR_PACKAGE_SIZE = 0x495F,
    WM_PROC_INSTALL_ERR_PACKAGE_INFO = 0x4960,
    WM_PROC_INSTALL_ERR_UNPACK = 0x4961,
    WM_PROC_INSTALL_TIMER = 0x4962,  // before the download attempts of a package not yet present
};
