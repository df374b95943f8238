#pragma once
// ProcedureInstall: puts a complete game client into the install folder when none is there: reads
// the version of the server's install folder, fetches the install description
// "intallinfo_<version>.ini" and its packages into "temp_game_install\InstallPage_<version>" and
// has the patch engine unpack them into "..\". Run runs on the procedure worker; the concrete
// class binds the [install] sources on the window thread while no worker runs.
#include <string>

#include "Procedure/ProcedureBase.h"

class ProcedureInstall : public ProcedureBase {
public:
    int Run() override;

protected:
    ProcedureInstall() = default;
    // Sets the version-file URL and the install page prefix of one source (0 primary, 1, 2 backups).
    void SetSourceUrls(int source, const std::string& baseUrl);

    std::string m_strVersionUrl[3];
    std::string m_strPagePrefixUrl[3];
    std::string m_strLocalVersionFile;
    std::string m_strWorkFolder;
};
