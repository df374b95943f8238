#include "launcher/app/CWQLauncherApp.h"

#include "engine/core/Log.h"
#include "launcher/app/CommandLineScan.h"
#include "launcher/app/LauncherFolderLock.h"
#include "launcher/app/RelaunchLine.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"

namespace {

constexpr const char* kLauncherVersion = "1.0.0";
constexpr const char* kShippedProgramName = "Launcher.exe";
// A program file of another name waits this long before it runs the window itself.
constexpr uint32_t kOtherNameDelayMilliseconds = 100;
// The process's exit status when the starter could not make its working copy.
constexpr int kStartFailedStatus = 1;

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
    ScanCommandLine();
    WriteLog("-----------------------KoLauncher start! version: %s, runbin: %d ---------------------",
             kLauncherVersion, m_runbin ? 1 : 0);
    if (!m_runbin) {
        if (IsLauncherFolderLocked()) {
            // Its log and its working copy belong to the window that runs from this folder.
            WriteLog("A launcher already runs from this folder; this start ends");
            return false;
        }
        RotateLaunchLog();
        if (plat::EqualsIgnoreCaseAscii(m_environment.moduleFileName(), kShippedProgramName)) {
            std::string why;
            if (!MakeWorkingCopy(m_environment.sleep, &why)) {
                WriteLog("Launch.bin could not be replaced (%s); the launcher does not start", why.c_str());
                m_exitStatus = kStartFailedStatus;
                return false;
            }
            m_environment.startProcess(BuildRelaunchLine(m_argumentText, m_repaire));
            return false;
        }
        m_environment.sleep(kOtherNameDelayMilliseconds);
    }
    if (!HoldLauncherFolderLock(m_environment.sleep)) {
        WriteLog("A launcher window already runs from this folder; this one ends");
        return false;
    }
    m_environment.runWindow(*this);
    return false;
}
