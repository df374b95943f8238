// The main window's reactions to the patch engine's progress messages (the same in every mode).
#include "engine/patch/PatchMessages.h"
#include "launcher/window/CWQLauncherDlg.h"
#include "launcher/window/LauncherTexts.h"

using namespace plat;

namespace {

// Reads the step count out of the record a totals message points to; a null record counts as zero
// steps.
int TotalsOf(LPARAM counts) {
    const auto* record = reinterpret_cast<const PatchPhaseCounts*>(counts);
    return record == nullptr ? 0 : record->steps;
}

}  // namespace

// Returns false for messages it does not know, which makes OnWndMsg pass them on to
// OnProcedureMessage.
bool CWQLauncherDlg::OnPatchMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    switch (message) {
        case WM_PATCH_UPDATE_START:
            SetStatus(L"Updating files...");
            for (uint32_t id : {kLabelSpeedCaption, kLabelSpeedValue, kLabelCountCaption, kLabelCountValue}) {
                SetLabel(id, L"");
            }
            SetLabel(kLabelProgressValue, L"0%");
            // Counts of an earlier run must not leak into this one. With the step count at zero, a
            // WM_PATCH_STEP that comes before the totals shows 0 percent.
            m_patchTotal = 0;
            m_patchDone = 0;
            m_repairFileCount = 0;
            m_patchPackageCount = 0;
            m_patchPackageIndex = 0;
            m_patcherStepCount = 0;
            m_patcherStep = 0;
            return true;
        case WM_PATCH_PHASE_TOTALS:
            m_patcherStepCount = TotalsOf(lParam);
            ShowProgress(0);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue, FormatText("%.2f%%", 0.0));
            SetLabel(kLabelCountCaption, L"No. of Files: ");
            // Shows the first file as under way until the first WM_PATCH_STEP replaces the text.
            SetLabel(kLabelCountValue, FormatText("1/%d", m_patcherStepCount));
            return true;
        case WM_PATCH_UNZIP:
            SetStatus(L"Extracting files...");
            return true;
        case WM_PATCH_STEP: {
            m_patcherStep = static_cast<int32_t>(lParam);
            // The cast keeps the fraction: step 3 of 8 gives 37.5 and the label "37.50%", where
            // integer division would give 0. The zero test avoids dividing by a total that has not
            // arrived.
            const double percent =
                m_patcherStepCount == 0 ? 0 : static_cast<double>(m_patcherStep) / m_patcherStepCount * 100;
            ShowProgress(percent);
            SetLabel(kLabelProgressCaption, L"Progress: ");
            SetLabel(kLabelProgressValue, FormatText("%0.2f%%", percent));
            SetLabel(kLabelCountValue, FormatText("%d/%d", m_patcherStep, m_patcherStepCount));
            return true;
        }
        case WM_PATCH_ANALYSE_START:
            SetStatus(L"Parsing update files...");
            return true;
        case WM_PATCH_COPY_START:
            SetStatus(L"Overwriting update files, do not close!");
            return true;
        case WM_PATCH_CLEANUP:
            SetStatus(L"Deleting temporary resources...");
            return true;
        case WM_PATCH_INSTALL_START:
            // This is the timer that WM_PROC_INSTALL_TIMER starts during the package download;
            // unpacking has no use for it.
            KillTimer(m_hWnd, kRemainingTimeTimer);
            SetStatus(L"Unpacking the game package…");
            return true;
        case WM_PATCH_INSTALL_TOTALS:
            m_unpackCount = TotalsOf(lParam);
            SetLabel(kLabelCountCaption, L"Unpacking the file: ");
            SetLabel(kLabelCountValue, FormatText("%d/%d", 1, m_unpackCount));
            return true;
        case WM_PATCH_INSTALL_UNZIP:
            SetStatus(L"Unpacking the game package…");
            return true;
        case WM_PATCH_INSTALL_STEP:
            m_unpackIndex = static_cast<int32_t>(lParam);
            SetLabel(kLabelCountCaption, L"Unpacking the file: ");
            SetLabel(kLabelProgressValue, FormatText("%d/%d", m_unpackIndex, m_unpackCount));
            // The bar counts files here instead of percent, so the range is set before the
            // position. The failed and done cases must call RestorePercentRange, or later
            // ShowProgress calls would work against a range of files.
            m_progress.SetRange(m_unpackCount);
            m_progress.SetPos(m_unpackIndex);
            return true;
        case WM_PATCH_INSTALL_MISSING:
            SendEvent(L"LE_InstallByCPFail", L"file notexist");
            return true;
        case WM_PATCH_INSTALL_FAILED:
            RestorePercentRange();
            SendEvent(L"LE_InstallByCPFail", L"unzip pageinner");
            OnInstallFailed();
            return true;
        case WM_PATCH_INSTALL_DONE:
            RestorePercentRange();
            SendEvent(L"LE_InstallSuccess");
            // A finished install still goes through the update check, the same way on that
            // WM_PROC_SELF_NO_NEED and WM_PROC_REPAIR_DONE take.
            StartUpdateCheck();
            return true;
        default:
            return false;
    }
}
