/*
 * Run reads the local version, downloads the history, turns it into a chain of steps and applies
 * them in order. ParseAllPatchList starts from the version that ParseVersionNow stored, so their
 * order matters. ApplyStep then downloads one step's description and packages and passes the
 * folder to the patch engine. The first failure ends the run with its result code, and the window
 * is told the versions as the run moves on.
 */
#include "Procedure/ProcedureGamePatch.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "Procedure/PackageFetch.h"
#include "Procedure/ProcedureFetch.h"
#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureTypes.h"
#include "Procedure/RunningGame.h"
#include "Procedure/ServerNames.h"
#include "Procedure/UpdateSources.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/PatchInfo.h"
#include "engine/core/ProfileNames.h"
#include "engine/core/VersionRepairInfo.h"
#include "engine/patch/KoPatchUser.h"
#include "platform/base/ProfileIndex.h"

namespace {

const char kLocalGameInfo[] = "..\\GameInfo.ini";

// The 0 means that no message precedes a package fetch, and the final false lets a step without
// packages go on to the patch engine.
const PackagePass kPatchPackagePass{
    WM_PROC_PATCH_TOTAL,
    WM_PROC_PATCH_COUNT,
    WM_PROC_PATCH_BYTES,
    WM_PROC_PATCH_INDEX,
    0,
    PATCH_ERR_PATCH_INFO,
    PATCH_ERR_PATCH_INFO,
    PATCH_ERR_DOWNLOAD,
    false,
};

}  // namespace

int ProcedureGamePatch::GetType() {
    return PROC_GAME_PATCH;
}

void ProcedureGamePatch::Init(plat::HWND mainWindow, const char* settingsPath) {
    m_hMainWnd = mainWindow;
    SetUrl(ReadBaseUrl(kUpdateSource, 0, settingsPath));
    SetBackUrl1(ReadBaseUrl(kUpdateSource, 1, settingsPath));
    SetBackUrl2(ReadBaseUrl(kUpdateSource, 2, settingsPath));
    m_strLocalHistory = "temp_patch\\AutoPatch.ini";
    m_strWorkFolder = "temp_patch";
    m_strGameRoot = "..\\";
}

// The second address is an unfinished prefix: with the step folder "1_2" it becomes
// "<base>\AutoPatch\AutoPatch_1_2".
void ProcedureGamePatch::SetSourceUrls(int source, const std::string& baseUrl) {
    m_strHistoryUrl[source] = baseUrl + "\\AutoPatch\\AutoPatch.ini";
    m_strStepPrefixUrl[source] = baseUrl + "\\AutoPatch\\AutoPatch_";
}

void ProcedureGamePatch::SetUrl(std::string baseUrl) {
    SetSourceUrls(0, baseUrl);
}
void ProcedureGamePatch::SetBackUrl1(std::string baseUrl) {
    SetSourceUrls(1, baseUrl);
}
void ProcedureGamePatch::SetBackUrl2(std::string baseUrl) {
    SetSourceUrls(2, baseUrl);
}

bool ProcedureGamePatch::ParseVersionNow() {
    if (!FileExist(kLocalGameInfo)) {
        WriteLog("FILE=%s,LINE=%d ,ParseVersionNow  FileExist filepath =%s", __FILE__, __LINE__,
                 kLocalGameInfo);
        return false;
    }
    KoVersionRepairInfo info;
    if (!info.InputVersionOnly(kLocalGameInfo)) {
        WriteLog("FILE=%s,LINE=%d ,ParseVersionNow  InputVerRepairInfoFile filepath =%s", __FILE__, __LINE__,
                 kLocalGameInfo);
        return false;
    }
    m_strLocalVersion = info.m_strVersion;
    // An empty version could not start a chain, because steps with an empty starting version are
    // left out of the list.
    if (m_strLocalVersion.empty()) {
        WriteLog("FILE=%s,LINE=%d ,ParseVersionNow  LocalVersion.empty() m_strLocalVersion =%s", __FILE__,
                 __LINE__, m_strLocalVersion.c_str());
        return false;
    }
    return true;
}

bool ProcedureGamePatch::ParseAllPatchList() {
    // Read once into an index: a history of half a million sections is one pass, not one per key.
    const plat::ProfileIndex history = plat::ProfileIndex::Read(m_strLocalHistory);
    const int patchCount = static_cast<int>(history.Int("PatchHistory", "PatchNum", 0));
    m_strNowVersion = history.Text("PatchHistory", "VersionNow", "", kProfileValueSize);
    // Without a newest version there would be nothing to check the end of the chain against.
    if (patchCount <= 0 || m_strNowVersion.empty()) {
        WriteLog("FILE=%s,LINE=%d ,patchCount <= 0 || m_strNowVersion.empty()", __FILE__, __LINE__);
        return false;
    }

    // Sections past the highest one present read as empty: a huge PatchNum costs nothing.
    const int sectionCount = std::min(patchCount, IndexedNameCount(history.SectionNames(), "Patch_"));
    // The versions are views of the index's text, cut as the profile functions cut them. Each run
    // works from its own history only; the steps' addresses are made for the chain's steps only.
    const auto version = [&history](const char* section, const char* key) {
        // Keeps at most 259 characters, the buffer size less its terminator. The views point into
        // `history`, which must outlive `steps`.
        return history.Value(section, key).value_or(std::string_view()).substr(0, kProfileValueSize - 1);
    };
    // (from, to) of every step, sorted by its starting version: compact, and of the steps with
    // one starting version the file's last section, which counts, is the last of its run.
    std::vector<std::pair<std::string_view, std::string_view>> steps;
    // Gaps in the numbering and sections lacking either version are skipped without failing the
    // parse.
    for (int i = 0; i < sectionCount; ++i) {
        char section[32] = {};
        std::snprintf(section, sizeof(section), "Patch_%d", i);
        const std::string_view from = version(section, "VersionFrom");
        if (from.empty()) {
            continue;
        }
        const std::string_view to = version(section, "VersionTo");
        if (to.empty()) {
            continue;
        }
        steps.emplace_back(from, to);
    }
    // The sort must be stable: equal starting versions keep their file order, and the lookup below
    // relies on it to find the last section.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    // The step leaving `from`, each step taken once (so a loop in the history ends).
    std::vector<bool> taken(steps.size(), false);
    // upper_bound lands just past the run of equal starting versions, so the element before it is
    // the last of them. With steps 1 to 2, 1 to 3 and 2 to 3, a lookup of 1 lands on index 2 and
    // picks index 1, the step 1 to 3.
    const auto stepFrom =
        [&steps, &taken](std::string_view from) -> const std::pair<std::string_view, std::string_view>* {
        auto after =
            std::upper_bound(steps.begin(), steps.end(), from,
                             [](std::string_view wanted, const auto& step) { return wanted < step.first; });
        if (after == steps.begin() || std::prev(after)->first != from) {
            return nullptr;
        }
        const size_t index = static_cast<size_t>(std::prev(after) - steps.begin());
        // In a history with 1 to 2 and 2 to 1, the second lookup of 1 ends here instead of going
        // round again.
        if (taken[index]) {
            return nullptr;
        }
        taken[index] = true;
        return &steps[index];
    };

    WriteLog("GameVersion Mate LocalVersion = %s ", m_strLocalVersion.c_str());
    // Cleared before the early return, since Run takes an empty chain together with equal versions
    // to mean that no patch is needed.
    m_vecPatchChain.clear();
    // A client at the newest version needs nothing, whatever steps lead on from it.
    if (m_strLocalVersion == m_strNowVersion) {
        return true;
    }
    std::string current = m_strLocalVersion;
    // Follows the steps from version to version: from 1, the steps 1 to 3 and 3 to 4 give a chain
    // of two and leave `current` at 4. The walk does not stop at the newest version, so a step
    // leading on from it is followed too.
    for (auto found = stepFrom(current); found != nullptr; found = stepFrom(current)) {
        PatchStep step;
        // Copies the text, because the chain outlives the index that the views point into.
        step.strVerFrom = std::string(found->first);
        step.strVerTo = std::string(found->second);
        // Both versions of a step to apply become part of its local folder's name; steps off the
        // chain are never used, so their versions do not matter.
        if (!IsNamePart(step.strVerFrom) || !IsNamePart(step.strVerTo)) {
            WriteLog("FILE=%s,LINE=%d ,Patch version not a name: %s %s", __FILE__, __LINE__,
                     step.strVerFrom.c_str(), step.strVerTo.c_str());
            return false;
        }
        const std::string folder = step.strVerFrom + "_" + step.strVerTo;
        step.strStepUrl = m_strStepPrefixUrl[0] + folder;
        step.strStepBackUrl1 = m_strStepPrefixUrl[1] + folder;
        step.strStepBackUrl2 = m_strStepPrefixUrl[2] + folder;
        // Has to be read before the step is moved into the chain, which may leave its strings
        // empty.
        current = step.strVerTo;
        m_vecPatchChain.push_back(std::move(step));
    }
    // A chain that stops short of the newest version would leave a client that no later run can
    // patch: the history is unusable.
    if (!m_vecPatchChain.empty() && current != m_strNowVersion) {
        WriteLog("FILE=%s,LINE=%d ,patch chain ends at %s, not at %s", __FILE__, __LINE__, current.c_str(),
                 m_strNowVersion.c_str());
        return false;
    }
    return true;
}

int ProcedureGamePatch::Run() {
    if (!ParseVersionNow()) {
        return PATCH_ERR_CHECK_GAMEINFO;
    }
    // The history's folder has to exist before the download can store the file there.
    if (!CreateFileDir(m_strLocalHistory, true)) {
        return PATCH_ERR_CREATE_DIR;
    }
    // The backup sources are tried in order, and just when the primary one fails; the log line
    // records that first failure even if a backup then delivers.
    if (!Download(m_strHistoryUrl[0], m_strLocalHistory)) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, DownloadFile error  ", __FILE__, __LINE__);
        if (!Download(m_strHistoryUrl[1], m_strLocalHistory) &&
            !Download(m_strHistoryUrl[2], m_strLocalHistory)) {
            return PATCH_ERR_DOWNLOAD;
        }
    }
    if (!ParseAllPatchList()) {
        WriteLog("FILE=%s,LINE=%d ,Analysis Error, ParseAllPatchList error  ", __FILE__, __LINE__);
        return PATCH_ERR_PARSE_PATCH_LIST;
    }

    if (m_vecPatchChain.empty()) {
        // No step leaves the local version although it is not the newest, so this client cannot be
        // patched from here.
        if (m_strLocalVersion != m_strNowVersion) {
            return PATCH_ERR_CLIENT_VERSION;
        }
        // The version texts travel as pointers into members, which stay unchanged while the
        // message is handled.
        SendToMain(WM_PROC_NEW_VERSION, reinterpret_cast<plat::WPARAM>(m_strNowVersion.c_str()), 0);
        SendToMain(WM_PROC_CUR_VERSION, reinterpret_cast<plat::WPARAM>(m_strLocalVersion.c_str()), 0);
        return PATCH_NO_NEED;
    }

    // Comes after the check for an empty chain, so a player whose game is current is not asked to
    // close it, and before the first step touches the game's files.
    if (!CloseRunningGame(m_hMainWnd, m_askUser)) {
        return PATCH_ERR_GAME_RUNNING;
    }
    SendToMain(WM_PROC_PATCH_UPDATING, 0, 0);
    for (const PatchStep& step : m_vecPatchChain) {
        // Each step starts from the version the one before it produces, so a failure must stop the
        // chain. Steps already applied are not undone.
        const int result = ApplyStep(step);
        if (result != 0) {
            return result;
        }
    }
    SendToMain(WM_PROC_NEW_VERSION, reinterpret_cast<plat::WPARAM>(m_strNowVersion.c_str()), 0);
    // The newest version is sent as the current one as well: the chain is known to end there,
    // while m_strLocalVersion still holds the version from before the run.
    SendToMain(WM_PROC_CUR_VERSION, reinterpret_cast<plat::WPARAM>(m_strNowVersion.c_str()), 0);
    return PATCH_DONE;
}

// One step of the chain: 0 when it was applied, else the run's result.
int ProcedureGamePatch::ApplyStep(const PatchStep& step) {
    const std::string& from = step.strVerFrom;
    const std::string& to = step.strVerTo;
    const std::string stepFolder = m_strWorkFolder + "\\AutoPatch_" + from + "_" + to;
    SendToMain(WM_PROC_NEW_VERSION, reinterpret_cast<plat::WPARAM>(to.c_str()), 0);
    SendToMain(WM_PROC_CUR_VERSION, reinterpret_cast<plat::WPARAM>(from.c_str()), 0);

    char name[260] = {};
    std::snprintf(name, sizeof(name), "patchinfo_%s_%s.ini", from.c_str(), to.c_str());
    const std::string description = stepFolder + "\\" + name;
    if (!CreateFileDir(stepFolder, false)) {
        return PATCH_ERR_CREATE_DIR;
    }
    WriteLog("start game autopatch %s --> %s ", from.c_str(), to.c_str());
    SendToMain(WM_PROC_PATCH_DOWNLOAD, 0, 0);

    // FetchPackages appends bare package names to these prefixes, hence the closing backslash.
    const std::string stepFolders[3] = {step.strStepUrl + "\\", step.strStepBackUrl1 + "\\",
                                        step.strStepBackUrl2 + "\\"};
    const std::string descriptionUrls[3] = {stepFolders[0] + name, stepFolders[1] + name,
                                            stepFolders[2] + name};
    // The description's size is not known beforehand, so the default limit for such files applies.
    if (!DownloadFromAny(*this, descriptionUrls, description)) {
        WriteLog("FILE=%s,LINE=%d ,DownloadFile", __FILE__, __LINE__);
        return PATCH_ERR_PATCH_INFO;
    }
    KoPatchInfo info;
    info.InputPatchInfoFile(description);
    // A description made for another pair of versions is refused before its packages are fetched
    // or applied.
    if (info.m_versionOld != from || info.m_versionNew != to) {
        return PATCH_ERR_PATCH_INFO;
    }

    // The packages land beside the description, in the one folder that the patch engine is given
    // below.
    const int fetched = FetchPackages(*this, description, stepFolder, stepFolders, kPatchPackagePass);
    if (fetched != 0) {
        return fetched;
    }

    WriteLog("start PatchUser OldVersion:%s patchFileDir:%s ", m_strGameRoot.c_str(), stepFolder.c_str());
    int result = 0;
    {
        // The inner block destroys the patcher before the step folder is deleted.
        KoPatchUser patcher(m_hMainWnd);
        patcher.SetPatchInfo(name, stepFolder);
        patcher.m_strGameDir = m_strGameRoot;
        result = patcher.UpdatePatchFile();
    }
    WriteLog("PatchUser return: %d", result);
    if (result != KP_USER_SUCCESS) {
        WriteLog("FILE=%s,LINE=%d ,ret != KP_USER_SUCCESS", __FILE__, __LINE__);
        return PATCH_ERR_APPLY;
    }
    // Reached on success alone. After a failure the folder stays, and packages in it that still
    // match their MD5 need not be fetched again.
    DeleteDir(stepFolder);
    return 0;
}
