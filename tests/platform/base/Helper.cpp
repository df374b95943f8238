// A child process for the platform tests. Modes (the first argument):
//   command-line            prints GetCommandLine() between '[' and ']'
//   variable                prints the carrier variable as left after InitProcess ("[]": none)
//   write <bytes>           writes that many bytes of a fixed pattern to standard output
//   silent                  writes nothing and exits with 7
//   exit <code>             exits with that code
//   sleep <ms>              sleeps, then exits 0
//   set-value <fill> <n>    sets "Race"\"Blob" in the user hive <n> times to 64 KiB of <fill>
//   argument-text           prints GetArgumentText() between '[' and ']'
//   report <file>           writes "<session leader 0/1>|<current folder>|<own program>|<argument
//                           text>" to <file> (a FIFO the test reads)
//   copy-self <file>        copies its own program to "<temp folder>\velmora un\~un.bin", starts the
//                           copy with "report <file>" and ends without waiting for it
//   machine-set <text>      sets "Shared"\"Value" in the machine hive
//   machine-get             prints "Shared"\"Value" of the machine hive between '[' and ']'
//   lock <folder> <report> <release> [<ending>]
//                           takes the folder's lock (TakeFolderLock), writes "taken", "held",
//                           "ending" or "cannot-open" and whether descriptor 3 was open at its
//                           start ("|fd3" or "|-") to <report>, then holds the lock until the file
//                           <release> exists; once the file <ending> exists it marks itself ending
//                           and writes "ending" to "<report>.ending"
//   answer <folder> <report> <release>
//                           takes the folder's lock and listens for calls to its holder
//                           (FolderLockListener), answering each and appending "called" to
//                           <report>.calls; writes "listening" to <report> once it listens, then
//                           holds both until the file <release> exists
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "platform/base/FolderLockCall.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"

namespace {
int WritePattern(long long count) {
    std::string block(65536, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + i % 26);
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<long long>(count, static_cast<long long>(block.size())));
        if (fwrite(block.data(), 1, n, stdout) != n)
            return 1;
        count -= static_cast<long long>(n);
    }
    return 0;
}

int SetValues(char fill, int times) {
    std::string blob(65536, fill);
    for (int i = 0; i < times; ++i) {
        plat::RegKeyPtr key;
        if (plat::RegCreateKey(plat::Hive::CurrentUser, L"Race", 0, key) != 0)
            return 2;
        if (key->SetValue(L"Blob", plat::kRegBinary, blob.data(), static_cast<uint32_t>(blob.size())) != 0)
            return 3;
    }
    return 0;
}
int Report(const std::string& path) {
    std::string line = std::string(getsid(0) == getpid() ? "1" : "0") + "|" + plat::GetCurrentFolder() + "|" +
                       plat::GetModulePath() + "|" + plat::GetArgumentText();
    FILE* out = fopen(path.c_str(), "w");
    if (out == nullptr)
        return 2;
    const bool written = fwrite(line.data(), 1, line.size(), out) == line.size();
    return fclose(out) == 0 && written ? 0 : 3;
}

int CopySelf(const std::string& reportPath) {
    const std::string folder = plat::GetTempFolder() + "\\velmora un";
    if (!plat::PathExists(folder))
        plat::CreateDirectory(folder);
    const std::string copy = folder + "\\~un.bin";
    if (!plat::CopyFile(plat::GetModulePath(), copy, false))
        return 2;
    return plat::CreateProcess("\"" + copy + "\" report " + plat::QuoteArgument(reportPath), "") ? 0 : 3;
}

int SetMachineValue(const std::string& text) {
    plat::RegKeyPtr key;
    if (plat::RegCreateKey(plat::Hive::LocalMachine, L"Shared", 0, key) != 0)
        return 2;
    return key->SetString(L"Value", plat::Utf8ToWide(text)) == 0 ? 0 : 3;
}

bool WriteReport(const std::string& reportPath, const std::string& line) {
    FILE* out = fopen((reportPath + ".part").c_str(), "w");
    return out != nullptr && fwrite(line.data(), 1, line.size(), out) == line.size() && fclose(out) == 0 &&
           rename((reportPath + ".part").c_str(), reportPath.c_str()) == 0;
}

int HoldFolderLock(const std::string& folder, const std::string& reportPath, const std::string& release,
                   const std::string& ending) {
    // Only a handed-down lock arrives at descriptor 3; nothing else is inherited there.
    const bool inherited = fcntl(3, F_GETFD) != -1;
    std::unique_ptr<plat::FolderLock> lock;
    const plat::FolderLockResult result = plat::TakeFolderLock(folder, &lock);
    std::string line = result == plat::FolderLockResult::kTaken           ? "taken"
                       : result == plat::FolderLockResult::kHeldElsewhere ? "held"
                       : result == plat::FolderLockResult::kHeldByEnding  ? "ending"
                                                                          : "cannot-open";
    line += inherited ? "|fd3" : "|-";
    if (!WriteReport(reportPath, line))
        return 2;
    bool marked = false;
    while (lock && !plat::PathExists(release)) {
        if (!marked && !ending.empty() && plat::PathExists(ending)) {
            lock->MarkEnding();
            marked = true;
            if (!WriteReport(reportPath + ".ending", "ending"))
                return 2;
        }
        plat::Sleep(20);
    }
    return 0;
}

int AnswerCalls(const std::string& folder, const std::string& reportPath, const std::string& release) {
    std::unique_ptr<plat::FolderLock> lock;
    if (plat::TakeFolderLock(folder, &lock) != plat::FolderLockResult::kTaken)
        return 2;
    plat::FolderLockListener listener(*lock, [&reportPath] {
        FILE* calls = fopen((reportPath + ".calls").c_str(), "a");
        return calls != nullptr && fputs("called\n", calls) >= 0 && fclose(calls) == 0;
    });
    if (!WriteReport(reportPath, "listening"))
        return 2;
    while (!plat::PathExists(release))
        plat::Sleep(20);
    return 0;
}

int PrintMachineValue() {
    plat::RegKeyPtr key;
    std::wstring value;
    if (plat::RegOpenKey(plat::Hive::LocalMachine, L"Shared", 0, key) != 0 ||
        key->GetString(L"Value", value) != 0)
        return 2;
    printf("[%s]", plat::WideToUtf8(value).c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "command-line") {
        printf("[%s]", plat::GetCommandLine().c_str());
        return 0;
    }
    if (mode == "variable") {
        const char* value = getenv("VELMORA_COMMAND_LINE");
        printf("[%s]", value ? value : "");
        return 0;
    }
    if (mode == "write" && argc > 2)
        return WritePattern(atoll(argv[2]));
    if (mode == "silent")
        return 7;
    if (mode == "exit" && argc > 2)
        return atoi(argv[2]);
    if (mode == "sleep" && argc > 2) {
        plat::Sleep(static_cast<uint32_t>(atoi(argv[2])));
        return 0;
    }
    if (mode == "set-value" && argc > 3)
        return SetValues(argv[2][0], atoi(argv[3]));
    if (mode == "argument-text") {
        printf("[%s]", plat::GetArgumentText().c_str());
        return 0;
    }
    if (mode == "report" && argc > 2)
        return Report(argv[2]);
    if (mode == "copy-self" && argc > 2)
        return CopySelf(argv[2]);
    if (mode == "machine-set" && argc > 2)
        return SetMachineValue(argv[2]);
    if (mode == "machine-get")
        return PrintMachineValue();
    if (mode == "lock" && argc > 4)
        return HoldFolderLock(argv[2], argv[3], argv[4], argc > 5 ? argv[5] : "");
    if (mode == "answer" && argc > 4)
        return AnswerCalls(argv[2], argv[3], argv[4]);
    fprintf(stderr, "unknown mode\n");
    return 100;
}
