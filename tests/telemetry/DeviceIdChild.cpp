// A separate process for the device-id tests: prints the device id it gets as a UTF-8 line.
//   (no argument)        one id
//   -after <file>        waits (at most 10 s) until <file> exists, then one id
//   -unstorable <folder> points the user hive at a folder that cannot exist, then two ids
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Text.h"
#include "telemetry/DeviceId.h"

namespace {
void PrintDeviceId() {
    std::printf("%s\n", plat::WideToUtf8(GetDeviceId()).c_str());
}
}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "-after") {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!plat::PathExists(argv[2]) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (mode == "-unstorable") {
        setenv("XDG_CONFIG_HOME", argv[2], 1);
        PrintDeviceId();
    }
    PrintDeviceId();
    return 0;
}
