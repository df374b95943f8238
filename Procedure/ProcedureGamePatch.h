#pragma once
// ProcedureGamePatch: brings the installed game from its local version ("..\GameInfo.ini") to the
// newest one named by the patch history "AutoPatch.ini", step by step: for each step it fetches
// the step's enciphered description and packages into "temp_patch\AutoPatch_<from>_<to>" and hands
// that folder to the patch engine. Run and the parsers run on the procedure worker; Init and
// SetUrl on the window thread while no worker runs.
#include <map>
#include <string>
#include <vector>

#include "Procedure/ProcedureBase.h"

// One step of the patch history and its folder below each of the three base URLs.
struct PatchStep {
    std::string strVerFrom;
    std::string strVerTo;
    std::string strStepUrl;
    std::string strStepBackUrl1;
    std::string strStepBackUrl2;
};

class ProcedureGamePatch : public ProcedureBase {
public:
    int GetType() override;
    void Init(plat::HWND mainWindow, const char* settingsPath) override;
    int Run() override;
    void SetUrl(std::string baseUrl) override;
    void SetBackUrl1(std::string baseUrl);
    void SetBackUrl2(std::string baseUrl);

    // Reads the local version from "..\GameInfo.ini" into m_strLocalVersion.
    bool ParseVersionNow();
    // Reads "temp_patch\AutoPatch.ini" and builds m_vecPatchChain from m_strLocalVersion (empty
    // when that is the newest version). False when the history is unusable: no patch sections, no
    // newest version, a step on the chain whose version cannot be part of a folder name, or a
    // chain that does not end at the newest version.
    bool ParseAllPatchList();

    std::vector<PatchStep> m_vecPatchChain;
    std::string m_strLocalVersion;
    std::string m_strNowVersion;

private:
    void SetSourceUrls(int source, const std::string& baseUrl);
    int ApplyStep(const PatchStep& step);

    std::string m_strHistoryUrl[3];
    std::string m_strStepPrefixUrl[3];
    std::string m_strLocalHistory;
    std::string m_strWorkFolder;
    std::string m_strGameRoot;
};
