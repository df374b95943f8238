#pragma once
// The self patch: the file-list repair of the launcher folder itself, from the [launcher] sources.
// Threads: see ProcedureRepair.h.
#include "Procedure/ProcedureRepair.h"

class ProcedureSelfPatch : public ProcedureRepair {
public:
    ProcedureSelfPatch();
    int GetType() override;
    void Init(plat::HWND mainWindow, const char* settingsPath) override;
    void SetUrl(std::string baseUrl) override;
    void SetBackUrl1(std::string baseUrl) override;
    void SetBackUrl2(std::string baseUrl) override;
};
