#pragma once
// The update server as a publisher runs it: nginx serving a site folder on 127.0.0.1 at a free
// port, started without root from a configuration written into a state folder of its own (pid,
// logs and temporary folders all there). The site holds the update tree below /TIDEWATCH, the
// launcher's pages below /actv and the legal pages below /legaldoc; the telemetry service's path
// answers "0" as the service does. One object, one server; not thread-safe.
#include <memory>
#include <string>

#include "platform/base/Process.h"

namespace velmora::tools {

class NginxSite {
public:
    // `packageRate`: when not empty, the install and patch packages are sent at that nginx rate
    // ("1m": a megabyte a second), so that a watcher sees the progress.
    NginxSite(std::string siteFolder, std::string stateFolder, std::string packageRate = "");
    ~NginxSite();
    NginxSite(const NginxSite&) = delete;
    NginxSite& operator=(const NginxSite&) = delete;

    // Writes the configuration and starts nginx; true once it answers on its port (bounded wait).
    // False with a reason in `error` when nginx is missing, cannot listen or does not answer.
    bool Start(std::string* error);
    // Stops nginx and waits for its end (bounded).
    void Stop();

    int Port() const { return port_; }
    std::string BaseUrl() const;
    std::string ConfigPath() const;

private:
    bool StartOnce(int port, std::string* error);

    std::string site_, state_, packageRate_;
    int port_ = 0;
    std::unique_ptr<plat::Process> nginx_;
};

// The configuration text for `siteFolder` and `stateFolder` (absolute paths) at `port`.
std::string NginxConfigText(const std::string& siteFolder, const std::string& stateFolder, int port,
                            const std::string& packageRate);

}  // namespace velmora::tools
