// loopback-server --root DIR [--port N] [--port-file F]
// Serves DIR over HTTP on 127.0.0.1 until SIGINT or SIGTERM. Prints the base URL on stdout; with
// --port-file, also writes the port to F (complete once the file exists), for scripts to wait on.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/fixtures/server/LoopbackServer.h"

namespace {

struct Options {
    std::filesystem::path root;
    int port = 0;
    std::filesystem::path portFile;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        std::string value = argv[++i];
        if (name == "--root") {
            options.root = value;
        } else if (name == "--port") {
            options.port = std::atoi(value.c_str());
        } else if (name == "--port-file") {
            options.portFile = value;
        } else {
            return false;
        }
    }
    return !options.root.empty() && options.port >= 0 && options.port <= 65535;
}

bool WritePortFile(const std::filesystem::path& file, int port) {
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial);
        out << port << "\n";
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::cerr << "usage: loopback-server --root DIR [--port N] [--port-file F]\n";
        return 2;
    }
    if (!std::filesystem::is_directory(options.root)) {
        std::cerr << "loopback-server: not a folder: " << options.root.string() << "\n";
        return 2;
    }

    // Signals are taken by sigwait below, not by whichever server thread they would land on.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    velmora::test::LoopbackServer server(options.root);
    if (server.Start(options.port) == 0) {
        std::cerr << "loopback-server: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    std::cout << server.BaseUrl() << std::endl;
    if (!options.portFile.empty() && !WritePortFile(options.portFile, server.Port())) {
        std::cerr << "loopback-server: cannot write " << options.portFile.string() << "\n";
        return 1;
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
