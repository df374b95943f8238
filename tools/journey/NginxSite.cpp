/*
 * Runs one nginx process as a local web server. Start makes the state folder, asks the kernel for
 * an unused loopback port and hands it to StartOnce, which writes the configuration, launches
 * nginx in the foreground and polls the port until something accepts a connection. A failed
 * attempt is torn down by Stop and repeated with another port. The process handle is the shared
 * state: Stop does nothing without one, and the destructor relies on that. The port is stored on
 * success alone, so BaseUrl is meaningful only after Start has returned true.
 */
#include "tools/journey/NginxSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tools/journey/ProgramPath.h"
#include "tools/journey/Waiting.h"

namespace fs = std::filesystem;

namespace velmora::tools {

namespace {

// With an nginx that runs but stays silent, Start can spend kPortAttempts times kAnswerTimeout, 50
// seconds, waiting for answers, plus the time each Stop takes.
constexpr int kPortAttempts = 5;
constexpr auto kAnswerTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(10);

// A port that nobody listens on right now; nginx may still lose it to another program, so Start
// tries a few.
int FreeLoopbackPort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // The port in the address is still 0, which makes bind choose a free one; getsockname then
    // reads back which. If a call fails the result stays 0, and Start skips that attempt.
    if (sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // The socket has to be closed before nginx starts, or nginx could not bind the same port.
    if (sock >= 0) {
        ::close(sock);
    }
    return port;
}

// A completed connect is enough; no request is sent, so any listener on the port counts. StartOnce
// therefore also checks that its own nginx is alive.
bool Answers(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        sock >= 0 && ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (sock >= 0) {
        ::close(sock);
    }
    return connected;
}

// The site as a publisher serves it; @...@ are filled in by NginxConfigText.
constexpr const char* kConfigTemplate =
    R"(# The Velmora update server on this machine: the published tree, the launcher's pages and the
# telemetry answer, on loopback only. Everything nginx writes stays in this folder.
@USER@worker_processes 1;
daemon off;
pid @STATE@/nginx.pid;
error_log @STATE@/error.log warn;
events { worker_connections 64; }
http {
    types {
        text/html html;
        text/css css;
        application/javascript js;
        image/png png;
        text/plain txt ini;
        application/zip zip;
    }
    default_type application/octet-stream;
    access_log @STATE@/access.log;
    client_body_temp_path @STATE@/client_body;
    proxy_temp_path @STATE@/proxy;
    fastcgi_temp_path @STATE@/fastcgi;
    uwsgi_temp_path @STATE@/uwsgi;
    scgi_temp_path @STATE@/scgi;
    sendfile on;
    server {
        listen 127.0.0.1:@PORT@;
        server_name localhost;
        root @SITE@;
        # Version files and lists change with every release: never cached.
        location /TIDEWATCH/ { add_header Cache-Control no-cache; }
@RATE@        location /actv/ { }
        location /legaldoc/ { }
        # The telemetry service takes any post and answers 0.
        location = /wq-bi-log-service/UploadHttpServlet {
            default_type text/plain;
            return 200 "0";
        }
        location / { return 404; }
    }
}
)";

// The search resumes behind the inserted value, so a value that itself contains the placeholder is
// not expanded again and the loop ends.
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

std::string NginxConfigText(const std::string& siteFolder, const std::string& stateFolder, int port,
                            const std::string& packageRate) {
    std::string text = kConfigTemplate;
    // Workers of a master started by root would run as nobody, who may not read the site.
    ReplaceAll(text, "@USER@", ::geteuid() == 0 ? "user root root;\n" : "");
    // The placeholder shares its line with the next location block, so the inserted rule must end
    // in a newline. A rate of "1m" yields "limit_rate 1m;". nginx prefers a matching regular
    // expression to the plain /TIDEWATCH/ prefix, so zip files then take this block and go without
    // the no-cache header.
    ReplaceAll(text, "@RATE@",
               packageRate.empty()
                   ? ""
                   : "        location ~ ^/TIDEWATCH/.*\\.zip$ { limit_rate " + packageRate + "; }\n");
    ReplaceAll(text, "@STATE@", stateFolder);
    ReplaceAll(text, "@SITE@", siteFolder);
    ReplaceAll(text, "@PORT@", std::to_string(port));
    return text;
}

// Both folders are made absolute against the current folder at construction, because nginx
// resolves relative paths against its -p prefix instead.
NginxSite::NginxSite(std::string siteFolder, std::string stateFolder, std::string packageRate)
    : site_(fs::absolute(siteFolder).string()),
      state_(fs::absolute(stateFolder).string()),
      packageRate_(std::move(packageRate)) {}

NginxSite::~NginxSite() {
    Stop();
}

std::string NginxSite::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string NginxSite::ConfigPath() const {
    return state_ + "/nginx.conf";
}

bool NginxSite::Start(std::string* error) {
    std::error_code code;
    fs::create_directories(state_, code);
    // Each failed attempt may leave its reason in `error` even if a later one succeeds, so callers
    // should read it only after false.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        const int port = FreeLoopbackPort();
        if (port != 0 && StartOnce(port, error)) {
            return true;
        }
    }
    return false;
}

bool NginxSite::StartOnce(int port, std::string* error) {
    const std::string program = ProgramOnPath("nginx");
    if (program.empty()) {
        *error = "nginx is not installed (scripts/install-deps installs it)";
        return false;
    }
    {
        // The block closes the file before nginx reads it; the flush brings a failed open or write
        // to light while it can still be reported.
        std::ofstream config(ConfigPath(), std::ios::trunc);
        config << NginxConfigText(site_, state_, port, packageRate_);
        if (!config.flush()) {
            *error = "cannot write " + ConfigPath();
            return false;
        }
    }
    // The -e option covers the messages nginx logs before it has read error_log from the
    // configuration; -p moves its prefix to the state folder.
    std::vector<std::string> command = {program, "-p",        state_ + "/", "-e", state_ + "/error.log",
                                        "-c",    ConfigPath()};
    // nginx ends with this process even when it is killed (a test at its time-out).
    const std::string setpriv = ProgramOnPath("setpriv");
    if (!setpriv.empty()) {
        // setpriv replaces itself with nginx by exec, so it adds no process in between. Without
        // setpriv nginx is started plainly.
        command.insert(command.begin(), {setpriv, "--pdeathsig", "TERM", "--"});
    }
    nginx_ = plat::CreateProcess(plat::JoinCommandLine(command), "");
    if (!nginx_) {
        *error = "cannot start " + program;
        return false;
    }
    // An nginx that exits early, for instance because the port was taken, ends the wait at once
    // instead of using up the time-out. The check below tells that case from a real answer.
    const bool answering = WaitUntil(kAnswerTimeout, [&] { return !nginx_->IsRunning() || Answers(port); });
    if (answering && nginx_->IsRunning()) {
        port_ = port;
        return true;
    }
    *error = "nginx did not answer on 127.0.0.1:" + std::to_string(port) + " (see " + state_ + "/error.log)";
    Stop();
    return false;
}

void NginxSite::Stop() {
    if (!nginx_) {
        return;
    }
    // TERM is nginx's fast shut-down: the master ends its workers, then itself.
    ::kill(nginx_->Pid(), SIGTERM);
    // If the fast shut-down takes longer than 10 seconds the master is terminated by force, with
    // one more bounded wait before the handle is dropped.
    if (nginx_->Wait(static_cast<uint32_t>(std::chrono::milliseconds(kStopTimeout).count())) !=
        plat::kWaitObject0) {
        nginx_->Terminate(1);
        nginx_->Wait(5000);
    }
    nginx_.reset();
}

}  // namespace velmora::tools
