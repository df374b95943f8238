#pragma once
// The game repair: the file-list repair of the install folder, from the [repaire] sources.
// Threads: see ProcedureRepair.h.
#include "Procedure/ProcedureRepair.h"

class ProcedureGameRepair : public ProcedureRepair {
public:
    ProcedureGameRepair();
    int GetType() override;
    void Init(plat::HWND mainWindow, const char* settingsPath) override;
    void SetUrl(std::string baseUrl) override;
    void SetBackUrl1(std::string baseUrl) override;
    void SetBackUrl2(std::string baseUrl) override;
};
