#pragma once
// The game install bound to the [install] sources of "launcher.ini". Threads: see ProcedureInstall.h.
#include "Procedure/ProcedureInstall.h"

class ProcedureGameInstall : public ProcedureInstall {
public:
    int GetType() override;
    void Init(plat::HWND mainWindow, const char* settingsPath) override;
    void SetUrl(std::string baseUrl) override;
    void SetBackUrl1(std::string baseUrl);
    void SetBackUrl2(std::string baseUrl);
};
