#include "launcher/app/CWQLauncherApp.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "launcher/app/CommandLineScan.h"
#include "launcher/app/RelaunchLine.h"
#include "launcher/app/StartFailure.h"
#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Text.h"

namespace {

constexpr const char* kLauncherVersion = "1.0.0";
constexpr const char* kShippedProgramName = "Launcher.exe";
// A program file of another name waits this long before it runs the window itself.
constexpr uint32_t kOtherNameDelayMilliseconds = 100;
// The process's exit status when the start could not run the launcher and the user is not left
// with one at work: no working copy, no lock, a running launcher out of reach or not ending.
constexpr int kStartFailedStatus = 1;
// A launcher of the folder whose window has closed gets this long to end: 300 looks, 50 ms apart.
constexpr uint32_t kEndingLookMilliseconds = 50;
constexpr int kEndingLooks = 300;
constexpr uint32_t kEndingWaitSeconds = kEndingLookMilliseconds * kEndingLooks / 1000;
// A launcher at work whose window does not answer (it is still making it) is called again, 20
// times 250 ms apart: about as long as a launcher takes to show its window. The lock is looked at
// before each call, so a launcher that ended meanwhile leaves this start to run.
constexpr uint32_t kRunningWindowCallMilliseconds = 250;
constexpr int kRunningWindowCalls = 21;

}  // namespace

CWQLauncherApp theApp;

CWQLauncherApp::CWQLauncherApp() : m_environment(DefaultLauncherEnvironment()) {}

void CWQLauncherApp::ScanCommandLine() {
    const CommandLineScan scan =
        ScanCommandLineText(m_environment.commandLine(), m_environment.argumentText());
    m_argumentText = scan.argumentText;
    WriteLog("-----------------------WQLauncher start! cmd line is %s---------------------",
             plat::WideToUtf8(m_argumentText).c_str());
    m_runbin = scan.runbin;
    m_repaire = scan.repaire;
}

bool CWQLauncherApp::InitInstance() {
    if (!TakeFolderLock()) {
        return false;
    }
    ScanCommandLine();
    WriteLog("-----------------------KoLauncher start! version: %s, runbin: %d ---------------------",
             kLauncherVersion, m_runbin ? 1 : 0);
    if (!m_runbin) {
        RotateLaunchLog();
        if (plat::EqualsIgnoreCaseAscii(m_environment.moduleFileName(), kShippedProgramName)) {
            std::string why;
            const WorkingCopyResult copy = MakeWorkingCopy(m_environment.sleep, &why);
            if (copy != WorkingCopyResult::kMade) {
                WriteLog("Launch.bin could not be replaced (%s); the launcher does not start", why.c_str());
                if (copy == WorkingCopyResult::kNotWritable) {
                    m_environment.showStartFailure(FolderNotWritableText(plat::GetCurrentFolder()));
                }
                m_exitStatus = kStartFailedStatus;
                return false;
            }
            // The copy's window holds the lock from here on, with no moment in which it is free.
            m_environment.startProcess(BuildRelaunchLine(m_argumentText, m_repaire), *m_folderLock);
            return false;
        }
        m_environment.sleep(kOtherNameDelayMilliseconds);
    }
    m_environment.runWindow(*this);
    // However the window ended, what is left (events, the browser's processes) only winds down.
    WindowClosing();
    return false;
}

void CWQLauncherApp::WindowClosing() {
    if (m_folderLock) {
        m_folderLock->MarkEnding();
    }
}

bool CWQLauncherApp::TakeFolderLock() {
    const std::string folder = plat::GetCurrentFolder();
    int endingLooks = 0;
    int calls = 0;
    const auto sayRunning = [&folder] {
        std::fprintf(stderr, "A launcher already runs from %s; this start ends\n", folder.c_str());
    };
    for (;;) {
        switch (plat::TakeFolderLock(folder, &m_folderLock)) {
            case plat::FolderLockResult::kTaken:
                return true;
            case plat::FolderLockResult::kHeldElsewhere:
                // The log, the working copy and the window belong to the launcher that runs there:
                // the user who started this one wants to see that one. A launcher that is only
                // starting (a second click on its icon) has no window to answer yet: call again.
                if (m_environment.showRunningWindow(folder)) {
                    sayRunning();
                    return false;
                }
                if (++calls < kRunningWindowCalls) {
                    m_environment.sleep(kRunningWindowCallMilliseconds);
                    continue;
                }
                sayRunning();
                m_environment.showStartFailure(AlreadyRunningText(folder));
                m_exitStatus = kStartFailedStatus;
                return false;
            case plat::FolderLockResult::kHeldByEnding:
                // A user who closes the launcher and starts it again at once meets the earlier one
                // ending.
                if (endingLooks++ < kEndingLooks) {
                    m_environment.sleep(kEndingLookMilliseconds);
                    continue;
                }
                std::fprintf(stderr,
                             "The launcher that ran from %s has not ended in %u seconds; this start ends\n",
                             folder.c_str(), kEndingWaitSeconds);
                m_environment.showStartFailure(NotEndedText(folder, kEndingWaitSeconds));
                m_exitStatus = kStartFailedStatus;
                return false;
            case plat::FolderLockResult::kCannotOpen:
                std::fprintf(
                    stderr,
                    "The launcher folder %s cannot be locked (error %u); the launcher does not start\n",
                    folder.c_str(), plat::GetLastError());
                m_exitStatus = kStartFailedStatus;
                return false;
        }
    }
}
