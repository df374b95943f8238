// procedure-run: runs one launcher procedure in a launcher folder, with a main window that only
// records, and prints one line per message it receives (MessageLine.h) and per message box it
// answers (BoxAnswerer.h). It ends after the procedure's result message.
//
//   procedure-run <self|repair|patch|install> --dir <launcher folder> [--answers 1,2,...]
//                 [--free-space <bytes>] [--skip-progress]
//
// The base URLs come from the folder's launcher.ini as the main window would read them.
// Exit codes: 0 after a result message, 2 for a usage error, 3 when the start was refused.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Procedure/ProcedureManager.h"
#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureTypes.h"
#include "Procedure/ResultMessages.h"
#include "Procedure/UpdateSources.h"
#include "launcher/messagebox/WQMsgBox.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/ui/Window.h"
#include "tools/procedure-run/BoxAnswerer.h"
#include "tools/procedure-run/MessageLine.h"

namespace {

struct Options {
    std::string procedure;
    std::string folder;
    std::vector<int> answers;
    int64_t freeSpace = -2;  // -2: ask the platform
    bool skipProgress = false;
};

std::mutex g_printLock;

void PrintLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(g_printLock);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::vector<int> ParseAnswers(const std::string& text) {
    std::vector<int> answers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        answers.push_back(std::atoi(item.c_str()));
    }
    return answers;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc < 2) {
        return false;
    }
    options.procedure = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--dir" && hasValue) {
            options.folder = argv[++i];
        } else if (arg == "--answers" && hasValue) {
            options.answers = ParseAnswers(argv[++i]);
        } else if (arg == "--free-space" && hasValue) {
            options.freeSpace = std::strtoll(argv[++i], nullptr, 10);
        } else if (arg == "--skip-progress") {
            options.skipProgress = true;
        } else {
            return false;
        }
    }
    return !options.folder.empty();
}

int ProcedureTypeOf(const std::string& name) {
    if (name == "self") {
        return PROC_SELF_PATCH;
    }
    if (name == "repair") {
        return PROC_GAME_REPAIR;
    }
    if (name == "patch") {
        return PROC_GAME_PATCH;
    }
    if (name == "install") {
        return PROC_GAME_INSTALL;
    }
    return 0;
}

bool IsResultMessage(int procedureType, plat::UINT message) {
    for (int result = 0; result < 32; ++result) {
        if (ResultMessageOf(procedureType, result) == message) {
            return true;
        }
    }
    return false;
}

bool Start(ProcedureManager& manager, int procedureType) {
    switch (procedureType) {
        case PROC_SELF_PATCH:
            return manager.StartSelfPatch();
        case PROC_GAME_REPAIR:
            return manager.StartGameRepair(ReadBaseUrl(kRepairSource, 0, kLauncherSettingsPath));
        case PROC_GAME_PATCH:
            return manager.StartGamePatch(ReadBaseUrl(kUpdateSource, 0, kLauncherSettingsPath));
        default:
            return manager.StartGameInstall(ReadBaseUrl(kInstallSource, 0, kLauncherSettingsPath));
    }
}

// An ended thread of the layer may still be finishing its own bookkeeping, which uses process-wide
// objects that a normal exit would destroy under it: the driver leaves without destructors.
[[noreturn]] void Leave(int exitCode) {
    std::fflush(stdout);
    std::quick_exit(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    Options options;
    const int procedureType = ParseOptions(argc, argv, options) ? ProcedureTypeOf(options.procedure) : 0;
    if (procedureType == 0) {
        std::fprintf(stderr,
                     "usage: procedure-run <self|repair|patch|install> --dir <launcher folder> "
                     "[--answers 1,2,...] [--free-space <bytes>] [--skip-progress]\n");
        return 2;
    }
    if (!plat::SetCurrentFolder(options.folder)) {
        std::fprintf(stderr, "procedure-run: cannot enter %s\n", options.folder.c_str());
        return 2;
    }
    if (options.freeSpace != -2) {
        const int64_t freeSpace = options.freeSpace;
        theProcedureManager.SetFreeSpaceQuery([freeSpace](const std::string&) { return freeSpace; });
    }

    const bool skipProgress = options.skipProgress;
    plat::WindowSpec spec;
    spec.className = "RecordingMainWindow";
    spec.messageOnly = true;
    plat::HWND mainWindow = plat::CreateWindow(
        spec,
        [procedureType, skipProgress](plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                      plat::LPARAM lParam) -> plat::LRESULT {
            if (message < 0x4500 || message > 0x4963) {
                return plat::DefWindowProc(hwnd, message, wParam, lParam);
            }
            if (!(skipProgress && (message == WM_PROC_FILE_BYTES || message == WM_PROC_SPEED))) {
                PrintLine(FormatMessageLine(message, wParam, lParam));
            }
            if (IsResultMessage(procedureType, message)) {
                plat::PostQuitMessage(0);
            }
            return 0;
        });

    BoxAnswerer answerer(options.answers, PrintLine);
    // The launcher's own box, so that its questions are asked and answered as in the launcher.
    theProcedureManager.Init(mainWindow, ShowMsgBox);
    if (!Start(theProcedureManager, procedureType)) {
        PrintLine("start refused");
        plat::DestroyWindow(mainWindow);
        Leave(3);
    }
    plat::RunMessageLoop();
    theProcedureManager.WaitForWorker(plat::kInfinite);
    plat::DestroyWindow(mainWindow);
    Leave(0);
}
