#include "setup/core/InstallEvents.h"

#include "telemetry/BiEvent.h"

void SendInstallFail(const std::wstring& detail) {
    SendBiEvent(kInstallFailEvent, detail);
}
